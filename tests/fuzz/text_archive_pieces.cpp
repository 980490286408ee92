// Text archive files read piece by piece: any bytes (an unscrambled ZIP, scrambled into a file) are read in
// pieces or left to the whole-file read; when they are read in pieces, the whole-file read of the same bytes
// loads and every index line comes out the same text or the same error.
#include "platform/core/ScrambledFile.h"
#include "platform/core/Text.h"
#include "search/FoldedArchive.h"
#include "search/PiecedArchiveFold.h"
#include "search/TextArchive.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray textOf(const search::FoldedArchive& f, int i)
{
    try {
        f.raiseError(f.line(i));
    } catch (const platform::ConvertError& e) {
        return "error: " + QByteArray(e.what());
    }
    return f.text(f.line(i)).toByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/100000000000000001.BUU");
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(platform::scramble(bytes));
    }
    const std::optional<search::PiecedFold> pieced = search::foldArchivePieces(path, 2);
    if (!pieced)
        return 0;
    const search::TextArchiveLoad whole = search::TextArchive::fromZip(bytes);
    if (whole.status != search::TextArchive::Status::Loaded || pieced->plainBytes != whole.archive.bundle.size())
        std::abort();
    const search::FoldedArchive folded = search::FoldedArchive::fold(whole.archive);
    if (folded.lineCount() != pieced->texts.lineCount())
        std::abort();
    for (int i = 0; i < int(folded.lineCount()); ++i)
        if (textOf(folded, i) != textOf(pieced->texts, i))
            std::abort();
    return 0;
}
