/*
 * Manages two kinds of check files in BackupDir that decide which notes and libraries survive a
 * tree save or a killed run. A note check is an empty file written before the command's other
 * writes. Settling it compares its note id with the ids the library's tree file names: a named
 * note's check is deleted, while any other note loses its page and its check becomes its deletion
 * marker. A library deletion check goes only after all of its library's note checks are gone, and
 * a non-empty one counts as undecided. At start, settleLeftOver works from a StartRecord snapshot,
 * not from the live folder.
 */
#include "trees/NoteChecks.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/FileErrorText.h"
#include "platform/core/FileHelpers.h"
#include "platform/core/FileSystemSync.h"
#include "platform/tree/NodeStore.h"
#include "storage/CatalogueFile.h"
#include "storage/FileHelpers.h"
#include "storage/MainPaths.h"
#include "storage/PendingTextFile.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "trees/NodeRecord.h"
#include "trees/StartRecord.h"
#include "trees/TreeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace trees {

namespace {

constexpr char kCheckSuffix[] = ".check";
constexpr char kLibraryDeletionSuffix[] = ".KUU.check";
// What a library deletion check holds once a catalogue was made anew after it.
constexpr char kUndecidedMark[] = "catalogue made anew\r\n";

// An empty file cannot be torn: made in place.
void createEmpty(const QString& check)
{
    // O_TRUNC empties an existing file, so a second write of a library deletion check also clears
    // its undecided mark. There is no fsync here: the caller's directory sync makes the file
    // durable.
    const int fd = ::open(QFile::encodeName(check).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw storage::FileError(platform::fileErrorText(platform::FileAction::Create, check, errno));
    ::close(fd);
}

} // namespace

std::optional<QSet<QString>> NoteChecks::namedNotes(const QString& libraryId)
{
    try {
        platform::NodeStore store;
        // A missing or empty file loads as an empty store and gives an empty set, not nullopt.
        // Only an unreadable or faulty file throws and yields nullopt.
        LoadTreeFile(store, storage::libraryTreePath(libraryId), false);
        QSet<QString> ids;
        // Raw record IDs are collected, not split with noteIdOf, and hidden nodes are included.
        for (platform::TreeNode* n : store.nodes())
            ids.insert(nodeRecord(n).ID);
        return ids;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<QStringList> NoteChecks::cataloguedLibraries()
{
    // nullopt covers both a load that returns none and a load that throws.
    try {
        if (const std::optional<storage::Catalogue> catalogue =
                storage::CatalogueFile::load(storage::mainPaths().catalogueFile))
            return catalogue->libraryIds();
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

QMap<QString, QStringList> NoteChecks::leftOverChecks()
{
    QMap<QString, QStringList> byLibrary;
    const QString suffix = QLatin1String(kCheckSuffix);
    // The "*.check" filter also lists "<id>.KUU.check" library deletion files. isCheckName rejects
    // them, keeping only note checks.
    for (const QString& name : QDir(storage::mainPaths().backupDir).entryList({u'*' + suffix}, QDir::Files))
        if (isCheckName(name))
            byLibrary[name.left(18)].append(name.mid(19, 18));
    return byLibrary;
}

QString NoteChecks::path(const QString& libraryId, const QString& noteId)
{
    return storage::pendingTextPath(libraryId, noteId) + QLatin1String(kCheckSuffix);
}

bool NoteChecks::isCheckName(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{18}-[0-9]{18}\\.BUN\\.check$"));
    return pattern.match(fileName).hasMatch();
}

void NoteChecks::write(const QString& libraryId, const QString& noteId) { createEmpty(path(libraryId, noteId)); }

void NoteChecks::settleDeleted(const QString& libraryId, const QString& noteId, bool marker)
{
    const QString check = path(libraryId, noteId);
    const QString pending = storage::pendingTextPath(libraryId, noteId);
    // The page first: the check, which a killed run settles again, goes last.
    storage::DeleteFileForced(storage::noteArchivePath(noteId));
    // The check is an empty file: moved over the pending text, it is the marker.
    if (marker && (!platform::fileExists(check) || !platform::moveReplace(check, pending)))
        storage::PendingTextFile::writeDeletionMarker(pending);
    // After a successful move nothing is left at this path; otherwise this removes the check.
    platform::deleteFileForced(check);
}

void NoteChecks::settleKept(const QString& libraryId, const QString& noteId)
{
    platform::deleteFileForced(path(libraryId, noteId));
}

bool NoteChecks::settleByTree(const QString& libraryId, const QStringList& noteIds, bool markers)
{
    // A missing tree file gives an empty set rather than nullopt, so every listed note would be
    // settled as deleted. settleLeftOver guards against that with treeFileHeld.
    const std::optional<QSet<QString>> named = namedNotes(libraryId);
    if (!named)
        return false;
    settleByNames(libraryId, noteIds, *named, markers);
    return true;
}

void NoteChecks::settleByNames(const QString& libraryId, const QStringList& noteIds, const QSet<QString>& named,
                               bool markers)
{
    // Notes are handled in list order. A throw from settleDeleted stops the loop and leaves the
    // later notes' checks in place.
    for (const QString& noteId : noteIds) {
        if (named.contains(noteId))
            settleKept(libraryId, noteId);
        else
            settleDeleted(libraryId, noteId, markers);
    }
}

QString NoteChecks::libraryDeletionPath(const QString& libraryId)
{
    return storage::mainPaths().backupDir + libraryId + QLatin1String(kLibraryDeletionSuffix);
}

void NoteChecks::writeLibraryDeletion(const QString& libraryId)
{
    // The sync object is set up on BackupDir before the file is created and synced after it. The
    // check is therefore on disk before the catalogue can drop the library.
    const platform::FileSystemSync sync({storage::mainPaths().backupDir});
    createEmpty(libraryDeletionPath(libraryId));
    QString error;
    if (!sync.sync(&error))
        throw storage::FileError(error);
}

void NoteChecks::settleLibraryDeletion(const QString& libraryId)
{
    // This rescans BackupDir. If any note check of the library failed to settle, the deletion
    // check stays for the next run.
    if (!leftOverChecks().contains(libraryId))
        platform::deleteFileForced(libraryDeletionPath(libraryId));
}

void NoteChecks::keepLibraryDeletionsUndecided()
{
    // Already-marked checks are skipped. The first failed write throws, leaving the later checks
    // unmarked.
    for (const QString& libraryId : leftOverLibraryDeletions()) {
        if (isLibraryDeletionUndecided(libraryId))
            continue;
        QString error;
        if (!platform::writeFileAtomic(libraryDeletionPath(libraryId), QByteArray(kUndecidedMark), &error))
            throw storage::FileError(error);
    }
}

bool NoteChecks::isLibraryDeletionUndecided(const QString& libraryId)
{
    // A missing file reports size 0, so it counts as not undecided.
    return QFileInfo(libraryDeletionPath(libraryId)).size() > 0;
}

QStringList NoteChecks::leftOverLibraryDeletions()
{
    // Only an 18-digit id before ".KUU.check" is accepted.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{18}\\.KUU\\.check$"));
    QStringList libraries;
    const QString suffix = QLatin1String(kLibraryDeletionSuffix);
    for (const QString& name : QDir(storage::mainPaths().backupDir).entryList({u'*' + suffix}, QDir::Files))
        if (pattern.match(name).hasMatch())
            libraries << name.left(18);
    return libraries;
}

void NoteChecks::settleLeftOver(const StartRecord& start)
{
    for (const QString& libraryId : start.checkedLibraries()) {
        const QStringList notes = start.noteChecks().value(libraryId);
        // Each library has its own try, so a StorageError leaves only that library's checks for
        // the next run. Other exceptions propagate.
        try {
            if (start.deletionChecks().contains(libraryId)) {
                // Without a readable catalogue, nothing proves the deletion committed.
                if (!start.catalogued())
                    continue; // whether the deletion committed is not known: all of it waits
                // The catalogue lacks the library and the check is unmarked, so the deletion
                // committed. The check is removed last, and only if every note check settled.
                if (start.libraryDeleted(libraryId)) {
                    // What is left of its files goes, then its notes, then the deletion's check.
                    storage::DeleteLibraryFiles(libraryId);
                    for (const QString& noteId : notes)
                        settleDeleted(libraryId, noteId);
                    settleLibraryDeletion(libraryId);
                    continue;
                }
                // At this point the catalogue exists but libraryDeleted was false. A catalogue
                // still lacking the library therefore means the check carries the undecided mark.
                if (!start.catalogued()->contains(libraryId))
                    continue; // the catalogue was made anew after the check: all of it waits for good
                // Killed before the catalogue let the library go: it lives.
                platform::deleteFileForced(libraryDeletionPath(libraryId));
            }
            // A missing or empty tree file tells nothing of its notes: their checks wait.
            if (start.treeFileHeld(libraryId))
                settleByNames(libraryId, notes, *start.named(libraryId));
        } catch (const storage::StorageError&) {
            // What is left stays for the next run.
        }
    }
}

} // namespace trees
