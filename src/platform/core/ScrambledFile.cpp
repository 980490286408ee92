#include "platform/core/ScrambledFile.h"

#include "platform/core/AtomicFile.h"

namespace platform {

QByteArray scramble(QByteArray bytes)
{
    char* p = bytes.data();
    for (qsizetype i = 0, n = bytes.size(); i < n; ++i)
        p[i] = char(uchar(p[i]) ^ kScrambleKey);
    return bytes;
}

FileReadStatus readScrambledFile(const QString& path, QByteArray& out, QString* error)
{
    QByteArray raw;
    switch (readWholeFile(path, raw, error)) {
    case ReadStatus::Missing:
        out.clear();
        return FileReadStatus::Missing;
    case ReadStatus::Unreadable:
        out.clear();
        return FileReadStatus::Unreadable;
    case ReadStatus::Ok:
        break;
    }
    out = scramble(std::move(raw));
    return FileReadStatus::Ok;
}

bool writeScrambledFile(const QString& path, const QByteArray& plain, QString* error)
{
    return writeFileAtomic(path, scramble(plain), error);
}

} // namespace platform
