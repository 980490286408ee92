#pragma once
// Check files, "<library id>-<note id>.BUN.check" in BackupDir: a note with a check lives only if its
// library's tree file names it. A command whose deletion or import of notes is decided by a tree save
// writes the notes' checks before it writes anything else and settles them once the save has gone one
// way or the other: a note the tree names keeps its texts, any other one loses its search text (its
// deletion marker takes the pending text's place) and its page. A run killed in between leaves the
// checks; the first merge pass of the next run settles them. The merge pass never reads a check, so
// no note's text changes in the archive before its command has decided.
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace trees {

class NoteChecks {
public:
    static QString path(const QString& libraryId, const QString& noteId); // the pending text's path + ".check"
    static bool isCheckName(const QString& fileName);

    // Writes the note's check without waiting for the disk (a sync of BackupDir makes it durable). Throws
    // storage::FileError.
    static void write(const QString& libraryId, const QString& noteId);

    // The note is gone: its page is deleted and its check becomes its deletion marker. Without marker
    // (no text of the note can have reached the archive) the check just goes. Throws storage::FileError
    // when the marker cannot be written (the check then stays).
    static void settleDeleted(const QString& libraryId, const QString& noteId, bool marker = true);
    // The note lives: its check goes.
    static void settleKept(const QString& libraryId, const QString& noteId);
    // Settles the checks of these notes of one library against its tree file as it is on disk; false,
    // leaving them, when the file cannot be read.
    static bool settleByTree(const QString& libraryId, const QStringList& noteIds, bool markers = true);

    // Settles every check in BackupDir against the tree files as they are on disk; a check whose tree file
    // cannot be read stays. A library that the catalogue no longer holds was being deleted: its tree file
    // and text archive, when still there, are deleted and its notes are settled as gone (with no catalogue,
    // or one that cannot be read, the tree files decide). The tree file of an empty library whose deletion
    // was killed before it went (no check tells of it) goes too: a file named "<18 digits>.KUU" in the data
    // folder that no catalogue holds, neither the catalogue nor a fixed tree's file, small enough for a
    // tree without nodes and read as one; nothing of it when the catalogue is missing or cannot be read.
    // For the start of a run, before anything writes a check.
    static void settleLeftOver();

    // The notes with checks in BackupDir, by library id.
    static QMap<QString, QStringList> leftOverChecks();
    // The ids of the libraries the catalogue holds; nullopt when there is none or it cannot be read (no
    // library can then be judged gone).
    static std::optional<QStringList> cataloguedLibraries();
    // The note ids a library's tree file names, hidden ones (in the bin) too; nullopt when the file cannot
    // be read.
    static std::optional<QSet<QString>> namedNotes(const QString& libraryId);
};

} // namespace trees
