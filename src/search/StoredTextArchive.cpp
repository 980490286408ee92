/*
 * Reads and writes text archives whose bundle is stored in independent pieces. fromTexts cuts a
 * bundle along its texts when the index lines lay them end to end, else into fixed-size pieces.
 * fromZip takes the bundle as pieces in place when its entry carries a piece table, and whole
 * otherwise. save streams both entries into a scrambled file and remembers the piece table it
 * wrote, which load later checks before it counts pieces as sound.
 */
#include "search/StoredTextArchive.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/FileHelpers.h"
#include "platform/core/ScrambledFile.h"
#include "search/TextIndexLine.h"
#include "search/WrittenArchives.h"
#include "storage/RecordField.h"

namespace search {

namespace {

const QString kIndexEntry = QString::fromLatin1(TextArchive::kIndexEntry);
const QString kBundleEntry = QString::fromLatin1(TextArchive::kBundleEntry);

QString indexText(const QStringList& lines)
{
    // A throwaway TextArchive gives the lines their usual index text form.
    TextArchive a;
    a.indexLines = lines;
    return a.indexText();
}

// Where each text ends in the bundle, when the lines lay the texts end to end over the whole bundle.
std::optional<std::vector<qint64>> textEnds(const TextArchive& archive)
{
    std::vector<qint64> ends;
    ends.reserve(size_t(archive.indexLines.size()));
    // Starts count from 1. Lines with start 1 length 4 and start 5 length 3 give ends 4 and 7, and
    // the bundle must then hold exactly 7 bytes.
    qint64 expected = 1;
    for (const QString& line : archive.indexLines) {
        const QStringList fields = storage::recordFields(QStringLiteral("|"), line);
        if (fields.size() < 3)
            return std::nullopt;
        const auto start = TextIndexLine::plainNumber(fields.at(1));
        const auto length = TextIndexLine::plainNumber(fields.at(2));
        // A gap, an overlap, a missing number or an empty text ends the attempt, and the bundle is
        // then cut by size instead.
        if (!start || !length || *start != expected || *length < 1)
            return std::nullopt;
        expected += *length;
        ends.push_back(expected - 1);
    }
    if (expected - 1 != archive.bundle.size())
        return std::nullopt;
    return ends;
}

} // namespace

std::optional<StoredTextArchive> StoredTextArchive::fromTexts(const TextArchive& archive, std::function<bool()> stop)
{
    PieceBuilder builder(std::move(stop));
    const QByteArrayView bundle(archive.bundle);
    if (const auto ends = textEnds(archive)) {
        qint64 from = 0;
        // Each end, read as a 0-based exclusive bound, is also the next text's start.
        for (qint64 end : *ends) {
            builder.addText(bundle.sliced(from, end - from));
            from = end;
        }
    } else {
        for (qsizetype from = 0; from < bundle.size(); from += PiecedBundle::kPieceBytes)
            builder.addText(bundle.sliced(from, qMin<qsizetype>(PiecedBundle::kPieceBytes, bundle.size() - from)));
    }
    std::optional<PiecedBundle> pieces = builder.finish();
    if (!pieces)
        return std::nullopt;
    StoredTextArchive out;
    out.indexLines = archive.indexLines;
    out.bundle = std::move(*pieces);
    out.piecesSound = true;
    return out;
}

StoredTextArchive::LoadResult StoredTextArchive::load(const QString& path)
{
    LoadResult result;
    const WrittenArchiveCheck written(path);
    // On failure, result already carries the status and the message.
    std::optional<QByteArray> plain = readArchiveFile(path, result.status, result.message);
    if (!plain)
        return result;
    QByteArray pieceTable;
    result = fromZip(std::move(*plain), &pieceTable);
    // Pieces count as sound only when the bundle was read in pieces and the check taken before the
    // read accepts their table.
    result.piecesSound = result.pieces && written.holds(pieceTable);
    return result;
}

StoredTextArchive::LoadResult StoredTextArchive::fromZip(QByteArray zipBytes)
{
    return fromZip(std::move(zipBytes), nullptr);
}

StoredTextArchive::LoadResult StoredTextArchive::fromZip(QByteArray zipBytes, QByteArray* pieceTable)
{
    LoadResult result;
    auto failed = [&](platform::ZipError error, const QString& message) {
        // NotZip stays NotZip, and every other error counts as a damaged entry. The bytes still go
        // back with the result.
        result.status = error == platform::ZipError::NotZip ? TextArchive::Status::NotZip
                                                            : TextArchive::Status::DamagedEntry;
        result.message = message;
        result.zipBytes = std::move(zipBytes);
        return std::move(result);
    };
    platform::ZipReadResult index = platform::readZipEntry(zipBytes, kIndexEntry);
    // A missing index is no error; the archive then has no index lines.
    if (!index.ok() && index.error != platform::ZipError::NoSuchEntry)
        return failed(index.error, index.message);

    // The pieces stay in the file's bytes: nothing of the bundle is copied.
    const platform::ZipRawEntry raw = platform::locateZipEntryRaw(zipBytes, kBundleEntry, PiecedBundle::kExtraId);
    if (raw.ok())
        result.pieces = PiecedBundle::fromStored(zipBytes, raw);
    if (result.pieces && pieceTable)
        *pieceTable = raw.extra;
    // Without a usable piece table, the bundle is inflated whole, and a missing bundle leaves it
    // empty.
    if (!result.pieces) {
        platform::ZipReadResult bundle = platform::readZipEntry(zipBytes, kBundleEntry);
        if (bundle.ok())
            result.bundle = std::move(bundle.entries.first().data);
        else if (bundle.error != platform::ZipError::NoSuchEntry)
            return failed(bundle.error, bundle.message);
    }
    result.status = TextArchive::Status::Loaded;
    result.zipBytes = std::move(zipBytes);
    if (index.ok())
        result.indexLines = storage::splitLines(QString::fromUtf8(index.entries.first().data));
    return result;
}

PieceCheck StoredTextArchive::keptPiecesCheck() const
{
    // When no check was started, the kept pieces count as sound.
    return keptPieces.valid() ? keptPieces.get() : PieceCheck::Sound;
}

QList<platform::ZipWriteEntry> StoredTextArchive::zipEntries() const
{
    platform::ZipWriteEntry index{kIndexEntry, indexText(indexLines).toUtf8(), std::nullopt, kIndexLevel, {}};
    return {std::move(index), bundle.zipEntry(kBundleEntry)};
}

QByteArray StoredTextArchive::toZip(QString* error) const
{
    return platform::writeZipEntries(zipEntries(), error);
}

bool StoredTextArchive::save(const QString& path, QString* error) const
{
    // An index text this short leaves nothing to store, so the file is deleted instead. Failing to
    // delete it is the only error here.
    if (indexText(indexLines).size() < TextArchive::kMinIndexText) {
        if (platform::deleteFileForced(path))
            return true;
        if (error)
            *error = QStringLiteral("Cannot delete \"%1\".").arg(path);
        return false;
    }
    // Put together, scrambled and written in one go: the archive is never held whole. The kept pieces'
    // check goes on while it is written and synced.
    const QList<platform::ZipWriteEntry> entries = zipEntries();
    // This gate is asked during the replacement. It answers false, with a reason, when the
    // kept-pieces check did not come out Sound.
    const platform::ReplaceGate keptSound = [this](QString* why) {
        if (keptPiecesCheck() == PieceCheck::Sound)
            return true;
        *why = QStringLiteral("A piece of the text bundle read does not stand on its own.");
        return false;
    };
    if (!platform::writeScrambledFileStreamed(
            path, [&](const platform::PutBytes& put, QString* why) { return platform::writeZipEntriesTo(entries, put, why); },
            error, keptSound))
        return false;
    // The last entry is the bundle's, and its extra data is the piece table.
    const QByteArray& pieceTable = entries.last().extra.data;
    if (piecesSound && !pieceTable.isEmpty())
        rememberWrittenArchive(path, pieceTable);
    return true;
}

} // namespace search
