/*
 * Builds a one-time snapshot of the data folder: the catalogue's libraries, the note and library
 * deletion checks, the undecided marks, and each checked library's tree file contents.
 */
#include "trees/StartRecord.h"

#include "storage/StoragePaths.h"
#include "trees/NoteChecks.h"

#include <QFileInfo>

namespace trees {

StartRecord StartRecord::read()
{
    StartRecord r;
    r.m_catalogued = NoteChecks::cataloguedLibraries();
    r.m_noteChecks = NoteChecks::leftOverChecks();
    r.m_deletionChecks = NoteChecks::leftOverLibraryDeletions();
    for (const QString& libraryId : r.m_deletionChecks)
        if (NoteChecks::isLibraryDeletionUndecided(libraryId))
            r.m_undecidedDeletions.insert(libraryId);
    // Only libraries with a check of either kind get their tree files read. A library with both
    // kinds appears once.
    r.m_checkedLibraries = r.m_noteChecks.keys() + r.m_deletionChecks;
    r.m_checkedLibraries.removeDuplicates();
    for (const QString& libraryId : r.m_checkedLibraries) {
        const QFileInfo tree(storage::libraryTreePath(libraryId));
        // held is read from the file's size, ids from a full load. A missing file gives held false
        // alongside an empty id set, which is why treeFileHeld needs both.
        r.m_trees.insert(libraryId, {tree.exists() && tree.size() > 0, NoteChecks::namedNotes(libraryId)});
    }
    return r;
}

std::optional<QSet<QString>> StartRecord::named(const QString& libraryId) const
{
    const auto tree = m_trees.constFind(libraryId);
    return tree == m_trees.cend() ? std::nullopt : tree->ids;
}

bool StartRecord::treeFileHeld(const QString& libraryId) const
{
    const auto tree = m_trees.constFind(libraryId);
    return tree != m_trees.cend() && tree->held && tree->ids;
}

bool StartRecord::libraryDeleted(const QString& libraryId) const
{
    // A catalogue lacking the library proves its deletion only when one was read and the deletion
    // check carries no undecided mark.
    return m_catalogued && !m_catalogued->contains(libraryId) && m_deletionChecks.contains(libraryId)
           && !m_undecidedDeletions.contains(libraryId);
}

} // namespace trees
