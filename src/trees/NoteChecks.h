#pragma once
// Check files, "<library id>-<note id>.BUN.check" in BackupDir: a note with a check lives only if its
// library's tree file names it. A command whose deletion or import of notes is decided by a tree save
// writes the notes' checks before it writes anything else and settles them once the save has gone one
// way or the other: a note the tree names keeps its texts, any other one loses its search text (its
// deletion marker takes the pending text's place) and its page. A run killed in between leaves the
// checks; the first merge pass of the next run settles them. The merge pass never reads a check, so
// no note's text changes in the archive before its command has decided.
//
// A library's deletion writes one more, "<library id>.KUU.check", with its notes' checks and before the
// catalogue lets the library go; it goes last, once nothing of the library is left. Empty, it is proved
// committed by a catalogue that does not hold the library. A catalogue made where there was none proves
// nothing of the deletions before it: they are marked first (the check then holds a line of text), and
// such a deletion waits, with its notes' checks, until a catalogue holds its library again.
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace trees {

class StartRecord;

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
    // The same against the ids a tree names.
    static void settleByNames(const QString& libraryId, const QStringList& noteIds, const QSet<QString>& named,
                              bool markers = true);

    // Settles the checks the start found (start) against the tree files as it read them; a check whose tree
    // file was missing, empty or could not be read stays. A library whose deletion had committed (StartRecord::libraryDeleted)
    // loses what is left of its tree file and text archive, and its notes are settled as gone; one whose
    // deletion check is there while no catalogue could be read, or while a catalogue made anew after the
    // check does not hold it, keeps every check for a later start. A tree
    // file that no catalogue holds goes only so, by its deletion's check: a lost catalogue proves nothing.
    // For the first merge pass of a run: a check written by this run is not in start.
    static void settleLeftOver(const StartRecord& start);

    static QString libraryDeletionPath(const QString& libraryId);
    // A library's deletion check, made durable (BackupDir synced). Throws storage::FileError.
    static void writeLibraryDeletion(const QString& libraryId);
    // The library's deletion check goes once no note check of the library is left.
    static void settleLibraryDeletion(const QString& libraryId);
    // Marks every library deletion check left as undecided for good, each made durable: for a catalogue
    // about to be made where there was none. Throws storage::FileError (the catalogue must then not be made).
    static void keepLibraryDeletionsUndecided();
    // Whether the library's deletion check is so marked.
    static bool isLibraryDeletionUndecided(const QString& libraryId);

    // The notes with checks in BackupDir, by library id.
    static QMap<QString, QStringList> leftOverChecks();
    // The libraries with a deletion check in BackupDir.
    static QStringList leftOverLibraryDeletions();
    // The ids of the libraries the catalogue holds; nullopt when there is none or it cannot be read (no
    // library can then be judged gone).
    static std::optional<QStringList> cataloguedLibraries();
    // The note ids a library's tree file names, hidden ones (in the bin) too; nullopt when the file cannot
    // be read.
    static std::optional<QSet<QString>> namedNotes(const QString& libraryId);
};

} // namespace trees
