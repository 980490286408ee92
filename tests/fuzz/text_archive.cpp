// Text archives and their merge: any bytes decode or give a status; a decoded archive (or the input read
// as an index and a bundle) merges the same way as entries and line by line, and the merged archive
// encodes to bytes that decode equal. A bundle whose piece table the program takes inflates in zlib as one
// stream to the same texts and the entry's CRC.
#include "platform/core/ZipArchive.h"
#include "search/PiecedBundle.h"
#include "search/TextArchive.h"
#include "search/TextMerge.h"
#include "storage/RecordField.h"

#include <zlib.h>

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

// The pieces as the program reads them, against zlib reading the entry's data as one raw deflate stream.
void checkPiecesAgainstZlib(const QByteArray& zip)
{
    const platform::ZipRawEntry raw =
        platform::locateZipEntryRaw(zip, QString::fromLatin1(search::TextArchive::kBundleEntry), search::PiecedBundle::kExtraId);
    const std::optional<search::PiecedBundle> pieces = search::PiecedBundle::fromStored(zip, raw);
    if (!pieces)
        return;
    const std::optional<QByteArray> texts = pieces->inflateAll(2);
    if (!texts)
        return;
    const QByteArrayView stored = raw.data(zip);
    z_stream s{};
    if (inflateInit2(&s, -15) != Z_OK)
        std::abort();
    QByteArray out(texts->size() + 1, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.data()));
    s.avail_in = uInt(stored.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = inflate(&s, Z_FINISH);
    out.resize(qsizetype(s.total_out));
    const bool whole = rc == Z_STREAM_END && s.avail_in == 0;
    inflateEnd(&s);
    const quint32 crc = quint32(crc32_z(0, reinterpret_cast<const Bytef*>(out.constData()), size_t(out.size())));
    if (!whole || out != *texts || crc != raw.crc)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    checkPiecesAgainstZlib(bytes);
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
