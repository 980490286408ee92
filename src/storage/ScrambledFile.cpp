#include "storage/ScrambledFile.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/ScrambledFile.h"
#include "storage/FileHelpers.h"
#include "storage/StorageError.h"

namespace storage {

bool ScrambledFile(int mode, const QString& path, QByteArray& stream)
{
    if (mode == 1) {
        if (FileSizeText(0, path) == QStringLiteral("0"))
            return false;
        QByteArray bytes;
        if (platform::readWholeFile(path, bytes) != platform::ReadStatus::Ok)
            return false;
        stream = platform::scramble(std::move(bytes));
        return true;
    }
    if (mode == 2) {
        stream = platform::scramble(std::move(stream));
        return platform::writeFileAtomic(path, stream);
    }
    return false;
}

bool readScrambled(const QString& path, QByteArray& plain)
{
    switch (storedFileState(path)) {
    case StoredFileState::Absent:
        return false;
    case StoredFileState::Unreadable:
        throw FileError(QStringLiteral("The file \"%1\" exists but cannot be read.").arg(path));
    case StoredFileState::Present:
        break;
    }
    QByteArray bytes;
    QString error;
    switch (platform::readWholeFile(path, bytes, &error)) {
    case platform::ReadStatus::Ok:
        break;
    case platform::ReadStatus::Missing:
        return false;
    case platform::ReadStatus::Unreadable:
        throw FileError(QStringLiteral("Cannot read \"%1\": %2").arg(path, error));
    }
    if (bytes.isEmpty())
        return false;
    plain = platform::scramble(std::move(bytes));
    return true;
}

void writeScrambled(const QString& path, const QByteArray& plain, platform::Durability durability)
{
    QString error;
    if (!platform::writeFileAtomic(path, platform::scramble(plain), &error, durability))
        throw FileError(QStringLiteral("Cannot write \"%1\": %2").arg(path, error));
}

} // namespace storage
