/*
 * Reads and writes a library's text archive. load unscrambles the file through readArchiveFile and
 * hands the bytes to fromZip. fromZip reads the index entry, then tries the bundle's piece table,
 * and falls back to inflating the bundle entry whole. Writing goes through StoredTextArchive:
 * toZip and save deflate every text anew into pieces, and save saves an empty StoredTextArchive
 * when the index text holds no line.
 */
#include "search/TextArchive.h"

#include "platform/core/FileHelpers.h"
#include "platform/core/ScrambledFile.h"
#include "platform/core/ZipArchive.h"
#include "search/PiecedBundle.h"
#include "search/StoredTextArchive.h"
#include "storage/RecordField.h"

#include <optional>

namespace search {

QString TextArchive::path(const QString& backupDir, const QString& libraryId)
{
    return backupDir + libraryId + QLatin1String(kSuffix);
}

// The size is summed first, each line plus two for CR LF, so the appends never reallocate: lines
// "a|1|2|" and "" reserve 8 + 2 = 10.
QString TextArchive::indexText() const
{
    QString text;
    qsizetype size = 0;
    for (const QString& line : indexLines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString& line : indexLines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

// A file that reads but unscrambles to zero bytes counts as Absent, like a missing one; the
// message is cleared in both cases, so Absent never carries a reason.
std::optional<QByteArray> readArchiveFile(const QString& path, TextArchive::Status& status, QString& message)
{
    QByteArray plain;
    switch (platform::readScrambledFile(path, plain, &message)) {
    case platform::FileReadStatus::Missing:
        status = TextArchive::Status::Absent;
        message.clear();
        return std::nullopt;
    case platform::FileReadStatus::Unreadable:
        status = TextArchive::Status::Unreadable;
        return std::nullopt;
    case platform::FileReadStatus::Ok:
        break;
    }
    if (plain.isEmpty()) {
        status = TextArchive::Status::Absent;
        message.clear();
        return std::nullopt;
    }
    return plain;
}

TextArchive::LoadResult TextArchive::load(const QString& path)
{
    LoadResult result;
    // When nothing is decoded, result keeps the Absent or Unreadable status and the message
    // readArchiveFile set.
    const std::optional<QByteArray> plain = readArchiveFile(path, result.status, result.message);
    return plain ? fromZip(*plain) : result;
}

namespace {

// The bundle inflated piece by piece on several threads, when the entry's piece table describes it
// exactly and every piece comes out of its size and CRC; nullopt otherwise (the entry is then read whole).
std::optional<QByteArray> inflatePieces(const QByteArray& zipBytes)
{
    const platform::ZipRawEntry raw =
        platform::readZipEntryRaw(zipBytes, QString::fromLatin1(TextArchive::kBundleEntry), PiecedBundle::kExtraId);
    if (!raw.ok() || raw.extra.isEmpty())
        return std::nullopt;
    const std::optional<PiecedBundle> pieces = PiecedBundle::fromStored(raw);
    if (!pieces)
        return std::nullopt;
    return pieces->inflateAll();
}

} // namespace

TextArchive::LoadResult TextArchive::fromZip(const QByteArray& zipBytes)
{
    LoadResult result;
    // Reads one named entry into data. A missing entry gives an empty part and true. NotZip or any
    // other error records the status and message in result and returns false, so the caller can
    // return result as it stands.
    auto entry = [&](const char* name, QByteArray& data) {
        platform::ZipReadResult read = platform::readZipEntry(zipBytes, QString::fromLatin1(name));
        switch (read.error) {
        case platform::ZipError::None:
            data = std::move(read.entries.first().data);
            return true;
        case platform::ZipError::NoSuchEntry:
            data.clear();
            return true;
        case platform::ZipError::NotZip:
            result.status = Status::NotZip;
            break;
        default:
            result.status = Status::DamagedEntry;
            break;
        }
        result.message = read.message;
        return false;
    };
    QByteArray index;
    QByteArray bundle;
    if (!entry(kIndexEntry, index))
        return result;
    // Any failure of the pieced read (no extra field, no valid table, a piece off its size or CRC)
    // falls through to reading the entry whole, and that read alone decides between Loaded and
    // DamagedEntry.
    if (std::optional<QByteArray> pieced = inflatePieces(zipBytes))
        bundle = std::move(*pieced);
    else if (!entry(kBundleEntry, bundle))
        return result;
    result.status = Status::Loaded;
    result.archive.indexLines = storage::splitLines(QString::fromUtf8(index));
    result.archive.bundle = std::move(bundle);
    return result;
}

QByteArray TextArchive::toZip(QString* error) const
{
    // No stop function is passed, so the texts are deflated anew into pieces in one go.
    return StoredTextArchive::fromTexts(*this)->toZip(error);
}

bool TextArchive::save(const QString& path, QString* error) const
{
    // With no lines the index text is "" (size 0 < 11); saving an empty StoredTextArchive deletes
    // the file instead of writing one.
    if (indexText().size() < kMinIndexText)
        return StoredTextArchive().save(path, error);
    return StoredTextArchive::fromTexts(*this)->save(path, error);
}

} // namespace search
