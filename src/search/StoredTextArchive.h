#pragma once
// A text archive as the merge pass reads and writes it: the index lines, and the bundle as deflated
// pieces (PiecedBundle) rather than inflated texts. An archive whose bundle entry has no valid piece table
// (written by an older version or by another program) is read with its bundle inflated instead.
#include "search/PiecedBundle.h"
#include "search/TextArchive.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <optional>

namespace search {

struct StoredTextArchiveLoad;

class StoredTextArchive {
public:
    // The level for the texts: each text is compressed once and then kept, and level 6 stores them
    // about 8 % smaller than level 1 (level 9 adds 0.3 % at 1.5 times the time).
    static constexpr int kLevel = 6;

    QStringList indexLines;
    PiecedBundle bundle;
    // Every piece was built here or checked to stand on its own: save remembers the file so written, and
    // a later load of it unchanged says so (WrittenArchives.h).
    bool piecesSound = false;

    // All texts deflated anew, in pieces that end at the texts' ends when the index keeps the archive's
    // invariants. nullopt when stopped.
    static std::optional<StoredTextArchive> fromTexts(const TextArchive& archive, std::function<bool()> stop = {});

    using LoadResult = StoredTextArchiveLoad;
    static LoadResult load(const QString& path);
    static LoadResult fromZip(QByteArray zipBytes);

    QByteArray toZip(QString* error = nullptr) const;
    // As TextArchive::save: written whole and atomically, or the file deleted when the index is empty.
    // The archive is put together, scrambled and written part by part.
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
