/*
 * Reads the catalogue file, unscrambled, as a ZIP archive and keeps three of its entries as text:
 * the captions and records split into lines, and the index text whole. A library's slice is cut
 * from the index text by the numbers in its record, through the 1-based cutSlice helpers shared by
 * strings, byte arrays and views.
 */
#include "search/SearchCatalogue.h"

#include "platform/core/ScrambledFile.h"
#include "platform/core/ZipArchive.h"
#include "storage/CatalogueFile.h"
#include "storage/CatalogueRecord.h"
#include "storage/RecordField.h"
#include "storage/StorageError.h"

namespace search {

namespace {

// For "abcdef", start 3 with length 10 gives "cdef" (4 available), start 0 counts as 1, and start
// 7 gives nothing.
template <class Seq>
Seq cut(const Seq& seq, qint64 start, qint64 length)
{
    if (length <= 0 || start > qint64(seq.size()))
        return Seq();
    if (start < 1)
        start = 1;
    const qint64 available = qint64(seq.size()) - (start - 1);
    return seq.sliced(qsizetype(start - 1), qsizetype(qMin(length, available)));
}

QString field(const QString& record, int n)
{
    // Fields are bar-separated, and the literal NULL is handed to RecordField with them.
    return storage::RecordField(QStringLiteral("|"), record, n, QStringLiteral("NULL"));
}

} // namespace

QString cutSlice(const QString& text, qint64 start, qint64 length) { return cut(text, start, length); }

QByteArray cutSlice(const QByteArray& bytes, qint64 start, qint64 length) { return cut(bytes, start, length); }

QByteArrayView cutSliceView(QByteArrayView bytes, qint64 start, qint64 length) { return cut(bytes, start, length); }

std::optional<SearchCatalogue> SearchCatalogue::load(const QString& path)
{
    QByteArray plain;
    if (platform::readScrambledFile(path, plain) != platform::FileReadStatus::Ok || plain.isEmpty())
        return std::nullopt;
    return fromZip(plain);
}

std::optional<SearchCatalogue> SearchCatalogue::fromZip(const QByteArray& zipBytes)
{
    const platform::ZipReadResult read = platform::readZip(zipBytes);
    // Content that is no ZIP archive means there is nothing to search. Any other read error is
    // damage and throws.
    if (read.error == platform::ZipError::NotZip)
        return std::nullopt;
    if (!read.ok())
        throw storage::FormatError(read.message);
    auto entry = [&](const char* name) {
        for (const platform::ZipEntry& e : read.entries)
            if (e.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return QString::fromUtf8(e.data);
        return QString();
    };
    SearchCatalogue catalogue;
    catalogue.captions = storage::splitLines(entry(storage::CatalogueFile::kCaptionsEntry));
    catalogue.records = storage::splitLines(entry(storage::CatalogueFile::kRecordsEntry));
    catalogue.indexText = entry(storage::CatalogueFile::kIndexEntry);
    return catalogue;
}

QString SearchCatalogue::record(int i) const { return records.value(i + kReservedLines); }

QString SearchCatalogue::libraryId(int i) const { return field(record(i), 1); }

QString SearchCatalogue::slice(int i) const
{
    const QString rec = record(i);
    const int start = storage::CatalogueRecord::start(rec);
    const int length = storage::CatalogueRecord::length(rec);
    return cutSlice(indexText, start, length);
}

} // namespace search
