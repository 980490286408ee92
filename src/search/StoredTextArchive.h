#pragma once
// A text archive as the merge pass reads and writes it: the index lines, and the bundle as deflated
// pieces (PiecedBundle) rather than inflated texts. An archive whose bundle entry has no valid piece table
// (written by an older version or by another program) is read with its bundle inflated instead.
#include "search/PiecedBundle.h"
#include "search/TextArchive.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <future>
#include <optional>

namespace search {

struct StoredTextArchiveLoad;

class StoredTextArchive {
public:
    // The zlib level of the index entry (the texts go in pieces, PieceDeflater).
    static constexpr int kIndexLevel = 4;

    QStringList indexLines;
    PiecedBundle bundle;
    // Every piece was built here or checked to stand on its own: save remembers the file so written, and
    // a later load of it unchanged says so (WrittenArchives.h).
    bool piecesSound = false;
    // The check of the pieces taken unchanged from the archive read, when it is still running
    // (TextMerge::stored). save waits for it before the new file replaces the old one, and replaces
    // nothing unless every one of those pieces is Sound.
    std::shared_future<PieceCheck> keptPieces;
    // What that check found (Sound when there is none); waits for it.
    PieceCheck keptPiecesCheck() const;

    // All texts deflated anew, in pieces that end at the texts' ends when the index keeps the archive's
    // invariants. nullopt when stopped.
    static std::optional<StoredTextArchive> fromTexts(const TextArchive& archive, std::function<bool()> stop = {});

    using LoadResult = StoredTextArchiveLoad;
    static LoadResult load(const QString& path);
    static LoadResult fromZip(QByteArray zipBytes);

    QByteArray toZip(QString* error = nullptr) const;
    // As TextArchive::save: written whole and atomically, or the file deleted when the index is empty.
    // The archive is put together, scrambled and written part by part; false, with nothing replaced, when
    // a kept piece does not stand on its own (keptPiecesCheck).
    bool save(const QString& path, QString* error = nullptr) const;

private:
    static LoadResult fromZip(QByteArray zipBytes, QByteArray* pieceTable);
    QList<platform::ZipWriteEntry> zipEntries() const;
};

struct StoredTextArchiveLoad {
    TextArchive::Status status = TextArchive::Status::Absent;
    QString message;
    QStringList indexLines;
    std::optional<PiecedBundle> pieces; // the bundle as stored, when it has a valid piece table
    QByteArray bundle;                  // otherwise the inflated bundle
    QByteArray zipBytes;                // the unscrambled file (Loaded: the pieces refer to it)
    bool piecesSound = false;           // the file is as this process saved it with sound pieces
};

} // namespace search
