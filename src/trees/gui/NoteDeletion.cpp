#include "trees/gui/NoteDeletion.h"

#include "editor/NoteWindows.h"
#include "platform/tree/VirtualTree.h"
#include "search/MThread.h"
#include "storage/FileHelpers.h"
#include "storage/FileId.h"
#include "storage/PendingTextFile.h"
#include "storage/RecordField.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "storage/gui/Dialogs.h"
#include "storage/gui/SaveLibraryTree.h"
#include "trees/DeletionQuestion.h"
#include "trees/NodeRecord.h"
#include "trees/NoteIds.h"
#include "trees/gui/FixedTrees.h"
#include "trees/gui/LibraryCommands.h"
#include "trees/gui/MainTrees.h"
#include "trees/gui/NoteLocator.h"
#include "trees/gui/TreeRollback.h"

#include <functional>
#include <optional>

namespace trees {

using platform::NodeStore;
using platform::TreeNode;
using platform::VirtualTree;

namespace {

QString field(const QString& key, int n) { return storage::RecordField(QStringLiteral("|"), key, n, QStringLiteral("NULL")); }

// Window, archive and marker of one note. Ids that are not 18 digits reach no path.
void deleteNoteFiles(const QString& libraryId, const QString& noteId)
{
    NoteWindowOp(1, noteId, QString());
    if (!storage::isFileId(noteId))
        return;
    storage::DeleteFileForced(storage::noteArchivePath(noteId));
    if (storage::isFileId(libraryId))
        storage::PendingTextFile::writeDeletionMarker(storage::pendingTextPath(libraryId, noteId));
}

// The deletion of bin entries: the hidden nodes are gathered as a selection of TreeBJ, one library at a
// time (the sorted keys keep each library's notes together), removed and the library saved; then the
// entries leave the bin and it is saved. Windows, archives and markers go only once all of that is stored:
// a failed switch or save ends the deletion with every note's page still there, the open library's tree
// and (through the caller) the bin as they were.
void deleteBinNotes(const QStringList& keys, const std::function<void()>& removeEntries)
{
    VirtualTree* notes = TreeBJ();
    if (!notes) {
        removeEntries();
        return;
    }
    QList<std::pair<QString, QString>> doomed;
    std::optional<TreeSnapshot> openLibraryBefore;
    qsizetype i = 0;
    while (i < keys.size()) {
        const QString libraryId = field(keys[i], 1);
        bool first = true;
        for (; i < keys.size() && field(keys[i], 1) == libraryId; ++i) {
            const QString noteId = field(keys[i], 2);
            TreeNode* node = LocateNote(0, libraryId, notes, 1, noteId);
            if (first)
                notes->store().clearSelection();
            first = false;
            const NoteNodeData* r = findRecord(node);
            if (r && r->LX != 100)
                continue; // restored meanwhile through another entry: the note lives, only this entry goes
            if (node)
                notes->store().setSelected(node, true);
            doomed.append({libraryId, noteId});
        }
        openLibraryBefore.emplace(notes->store());
        notes->store().deleteSelectedNodes();
        try {
            storage::SaveLibraryTree(0, openLibraryId());
        } catch (...) {
            openLibraryBefore->restore();
            throw;
        }
    }
    try {
        removeEntries();
    } catch (const std::exception& fault) {
        // The open library gets its hidden notes back, in memory and in its file.
        QString message = QString::fromUtf8(fault.what());
        if (openLibraryBefore) {
            openLibraryBefore->restore();
            try {
                storage::SaveLibraryTree(0, openLibraryId());
            } catch (const std::exception& again) {
                message += u'\r' + QString::fromUtf8(again.what());
            }
        }
        throw storage::FileError(message);
    }
    for (const auto& [libraryId, noteId] : doomed)
        deleteNoteFiles(libraryId, noteId);
}

} // namespace

void NoteDeletion::CollectSelection(VirtualTree* tree, QStringList& titles, QStringList& keys)
{
    if (!tree || tree->isEditing() || tree->store().selectedCount() == 0)
        return;
    keys.clear();
    titles.clear();
    NodeStore& store = tree->store();
    auto collect = [&](TreeNode* n) {
        const NoteNodeData& r = nodeRecord(n);
        keys << SelectionKey(libraryIdOf(r.XID), r.ID);
        titles << r.Cap;
    };
    for (TreeNode* root : store.selectedNodes(true)) {
        collect(root);
        for (TreeNode* d : store.nodes(root))
            collect(d);
    }
}

bool NoteDeletion::DeleteSelectedNotes(int type, VirtualTree* tree)
{
    if (!tree)
        return type == 1;
    if (tree->isEditing())
        tree->endEditNode();
    NodeStore& store = tree->store();
    const QString question = storage::languageText(type == 1 ? storage::lang::KuAllBDel : storage::lang::BJDelSel);
    if (type == 1)
        store.selectAll(true);
    else
        tree->deselectHiddenNodes(); // the user deletes what the user sees
    if (store.selectedCount() == 0)
        return type == 1;

    QStringList titles;
    QStringList keys;
    CollectSelection(tree, titles, keys);
    if (keys.isEmpty()) {
        if (type == 1)
            store.clearSelection();
        return false;
    }
    const bool notesTree = tree == TreeBJ();
    const std::optional<QString> library =
        notesTree ? std::optional<QString>(LibraryCommands::openLibraryTitle()) : std::nullopt;
    if (!storage::AskYesNo(DeletionQuestion(question, library, titles, keys.size()))) {
        if (type == 1)
            store.clearSelection();
        return false;
    }
    const QStringList sorted = SortedSelectionKeys(keys);
    if (tree == TreeHuiShouZhan()) {
        deleteBinNotes(sorted, [&store] {
            store.deleteSelectedNodes();
            FixedTrees::SaveRecycleBin();
        });
    } else {
        for (const QString& key : sorted)
            deleteNoteFiles(field(key, 1), field(key, 2));
        store.deleteSelectedNodes();
    }
    if (!editor::programClosing())
        search::StartMThread();
    return true;
}

void NoteDeletion::BJdelExecute(QObject*)
{
    if (DeleteSelectedNotes(2, TreeBJ()))
        storage::SaveLibraryTree(0, openLibraryId());
}

} // namespace trees
