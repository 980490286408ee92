// Text archives and their merge: any bytes decode or give a status; a decoded archive (or the input read
// as an index and a bundle) merges the same way as entries and line by line, and the merged archive
// encodes to bytes that decode equal.
#include "search/TextArchive.h"
#include "search/TextMerge.h"
#include "storage/RecordField.h"

#include <cstdint>
#include <cstdlib>

namespace {

void mergeBothWays(const search::TextArchive& archive, const QByteArray& salt)
{
    search::TextMerge entries(archive);
    search::TextMerge lines(archive, search::TextMerge::Strategy::LineByLine);
    const QString ids[] = {QStringLiteral("200000000000000001"), QStringLiteral("200000000000000002")};
    for (int i = 0; i < 4; ++i) {
        const QString& id = ids[i % 2];
        const QByteArray text = i == 2 ? QByteArray() : salt.left(i * 7 + 1);
        entries.merge(id, text);
        lines.merge(id, text);
    }
    const search::TextArchive a = entries.result();
    if (!(a == lines.result()))
        std::abort();
    QString error;
    const QByteArray zip = a.toZip(&error);
    if (zip.isEmpty())
        return;
    const search::TextArchiveLoad back = search::TextArchive::fromZip(zip);
    if (back.status != search::TextArchive::Status::Loaded || !(back.archive == a))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const search::TextArchiveLoad load = search::TextArchive::fromZip(bytes);
    if (load.status == search::TextArchive::Status::Loaded)
        mergeBothWays(load.archive, bytes);

    // The same bytes as an index text and a bundle, split at the first NUL and read
    // into lines as the archive reader does.
    const qsizetype cut = bytes.indexOf('\0');
    search::TextArchive raw;
    const QString index = QString::fromUtf8(cut < 0 ? bytes : bytes.left(cut));
    raw.indexLines = storage::splitLines(index);
    raw.bundle = cut < 0 ? QByteArray() : bytes.mid(cut + 1);
    mergeBothWays(raw, bytes);
    return 0;
}
