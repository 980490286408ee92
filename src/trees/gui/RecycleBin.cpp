#include "trees/gui/RecycleBin.h"

#include "editor/NoteSaving.h"
#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "platform/tree/VirtualTree.h"
#include "storage/MainPaths.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "storage/gui/Dialogs.h"
#include "storage/gui/SaveLibraryTree.h"
#include "trees/CommandFiles.h"
#include "trees/NodeRecord.h"
#include "trees/NoteIds.h"
#include "trees/TreeTexts.h"
#include "trees/gui/BinCommandUndo.h"
#include "trees/gui/EntryCopy.h"
#include "trees/gui/FixedTrees.h"
#include "trees/gui/MainTrees.h"
#include "trees/gui/NoteDeletion.h"
#include "trees/gui/NoteLocator.h"
#include "trees/gui/TreeRollback.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace trees {

using platform::AttachMode;
using platform::NodeStore;
using platform::TreeNode;
using platform::VirtualTree;

namespace {

// A command acts on the selection the user sees: hidden nodes leave it first.
bool canRead(VirtualTree* tree)
{
    if (!tree || tree->isEditing())
        return false;
    tree->deselectHiddenNodes();
    return tree->store().selectedCount() > 0;
}

TTXT1* windowOf(const QString& noteId)
{
    for (TTXT1* w : editor::noteWindows())
        if (w->ID == noteId)
            return w;
    return nullptr;
}

// Closes the note's window for the move; a modified one is saved first. False when its page could not be
// stored: the window then stays open, marked as lying in the bin.
bool closeForMove(const QString& noteId, const QString& title, QStringList& unsaved)
{
    TTXT1* window = windowOf(noteId);
    if (window && window->IsModified) {
        QString reason;
        if (!editor::NoteSaving::saveNote(window, &reason)) {
            window->LX = 100;
            NoteWindowOp(3, noteId, QStringLiteral("100"));
            unsaved << u'[' + title + QStringLiteral("] ") + reason;
            return false;
        }
        window->IsModified = false;
    }
    NoteWindowOp(1, noteId, QString());
    return true;
}

// Restores the note of one bin entry in the open library (switching to its library first); false when
// its note is not there. The caller saves the library.
bool restoreEntry(TreeNode* entry, QSet<QString>& restored)
{
    const NoteNodeData e = nodeRecord(entry);
    const QString libraryId = libraryIdOf(e.XID);
    const QString noteId = noteIdOf(e.ID);
    TreeNode* node = LocateNote(0, libraryId, TreeBJ(), 1, noteId);
    VirtualTree* notes = TreeBJ();
    if (!node || !notes)
        return false;
    NodeStore& store = notes->store();
    // A note restored under a parent that is still in the bin would stay out of sight: its hidden
    // ancestors come back with it.
    QList<TreeNode*> chain{node};
    for (TreeNode* a = node->parent(); a; a = a->parent()) {
        const NoteNodeData* ar = findRecord(a);
        if (ar && (ar->LX == 100 || !a->isVisible()))
            chain.prepend(a);
    }
    for (TreeNode* n : chain) {
        NoteNodeData& r = nodeRecord(n);
        r.XID = libraryId;
        r.LX = 1;
        store.setVisible(n, true);
        restored.insert(noteIdOf(r.ID));
    }
    return true;
}

// The fault of a failed command, after the trees were put back: keptText when every file it replaced went
// back, else changedText with every file that did not.
[[noreturn]] void reportFailure(const TreeTextKey& keptText, const TreeTextKey& changedText, const std::exception& fault,
                                QStringList left = {})
{
    QString reason = QString::fromUtf8(fault.what());
    if (const auto* notPutBack = dynamic_cast<const FilesNotPutBack*>(&fault)) {
        reason = notPutBack->fault();
        left = notPutBack->notPutBack() + left;
    }
    left.removeDuplicates();
    if (left.isEmpty())
        throw storage::FileError(treeMessage(keptText, {reason}));
    throw storage::FileError(treeMessage(changedText, left + QStringList{reason}));
}

bool hasAncestorIn(const TreeNode* node, const QSet<const TreeNode*>& set)
{
    for (const TreeNode* a = node->parent(); a; a = a->parent())
        if (set.contains(a))
            return true;
    return false;
}

} // namespace

TreeNode* RecycleBin::CopyToRecycleBin(TreeNode* node)
{
    return node ? AddEntryCopy(TreeHuiShouZhan(), node, nodeRecord(node).ID) : nullptr;
}

void RecycleBin::BJdelReClick(QObject*)
{
    VirtualTree* notes = TreeBJ();
    VirtualTree* bin = TreeHuiShouZhan();
    if (!canRead(notes) || !bin)
        return;
    NodeStore& store = notes->store();
    NodeStateJournal journal(store);
    std::vector<TreeNode*> moved;
    std::vector<TreeNode*> entries;
    // A note already in the bin keeps its one entry; so does one shown again with its entry left (a run
    // killed between the bin's save and the library's).
    auto inBin = [](TreeNode* n) { return nodeRecord(n).LX == 100; };
    QSet<QString> entered;
    for (TreeNode* e : bin->store().nodes())
        entered.insert(noteIdOf(nodeRecord(e).ID));
    for (TreeNode* root : store.selectedNodes(true)) {
        if (!inBin(root))
            moved.push_back(root);
        for (TreeNode* d : store.nodes(root))
            if (!inBin(d))
                moved.push_back(d);
    }
    if (moved.empty())
        return;
    for (TreeNode* n : moved) {
        journal.remember(n);
        nodeRecord(n).LX = 100;
        if (!entered.contains(noteIdOf(nodeRecord(n).ID)))
            entries.push_back(CopyToRecycleBin(n));
        store.setVisible(n, false);
    }
    // On a failed save the trees go back as they were: the new entries leave the bin (children
    // first) and the notes are shown again with their kind.
    auto undo = [&] {
        for (auto e = entries.rbegin(); e != entries.rend(); ++e)
            bin->store().deleteNode(*e);
        journal.undo();
    };
    // The bin first: a note hidden in its library is never left without its bin entry on disk. When
    // either save fails, both files get back what they held.
    try {
        const storage::LibraryIndexCollection treeOnly; // the library's catalogue slice stays as it was
        SaveTreeFilesTogether({{&bin->store(), storage::mainPaths().recycleBinFile},
                               {&store, storage::libraryTreePath(openLibraryId())}});
    } catch (const std::exception& fault) {
        undo();
        reportFailure(TreeText::BinMoveFailed, TreeText::BinMoveNotUndone, fault);
    }
    notes->viewport()->update();
    // The windows close once the move is stored; a modified one is saved first.
    QStringList unsaved;
    for (TreeNode* n : moved) {
        const NoteNodeData& r = nodeRecord(n);
        closeForMove(r.ID, r.Cap, unsaved);
    }
    if (!unsaved.isEmpty())
        storage::ShowInfo(treeMessage(TreeText::MovedUnsaved, unsaved));
}

void RecycleBin::HuiFu1Click(QObject*)
{
    VirtualTree* bin = TreeHuiShouZhan();
    VirtualTree* notes = TreeBJ();
    if (!canRead(bin) || !notes)
        return;
    NodeStore& store = bin->store();
    QSet<QString> restored;
    QStringList gone; // titles of entries whose note is no longer in its library
    std::optional<BinCommandUndo> undo;
    try {
        undo.emplace();
        for (TreeNode* e : store.selectedNodes(true)) {
            TreeNode* top = e;
            while (top->parent())
                top = top->parent();
            store.setSelected(top, true);
        }
        // The entries of the branches, each library's together: a library is saved once, before the
        // command switches away from it.
        std::vector<TreeNode*> entries;
        QStringList libraries;
        QHash<QString, std::vector<TreeNode*>> byLibrary;
        for (TreeNode* top : store.selectedNodes(true)) {
            entries.push_back(top);
            for (TreeNode* d : store.nodes(top))
                entries.push_back(d);
        }
        for (TreeNode* e : entries) {
            const QString library = libraryIdOf(nodeRecord(e).XID);
            if (!byLibrary.contains(library))
                libraries << library;
            byLibrary[library].push_back(e);
        }
        QSet<const TreeNode*> kept;
        for (const QString& library : libraries) {
            bool changed = false;
            for (TreeNode* e : byLibrary[library]) {
                if (restoreEntry(e, restored))
                    changed = true;
                else
                    kept.insert(e);
            }
            if (changed) {
                undo->keepOpenLibrary(false);
                storage::SaveLibraryTree(1, openLibraryId());
            }
        }
        // Each library was saved once; the notes tree ends on the library of the last restored note, in the
        // bin's order, which may take one more switch.
        TreeNode* last = nullptr;
        for (TreeNode* e : entries)
            if (!kept.contains(e))
                last = e;
        if (last) {
            const NoteNodeData& r = nodeRecord(last);
            if (libraryIdOf(r.XID) != openLibraryId())
                LocateNote(0, libraryIdOf(r.XID), notes, 1, noteIdOf(r.ID));
        }
        for (TreeNode* e : entries)
            if (kept.contains(e))
                gone << nodeRecord(e).Cap;
        // Entries whose note was not found stay in the bin, at its top level.
        for (TreeNode* e : entries) {
            if (!kept.contains(e) || hasAncestorIn(e, kept))
                continue;
            store.setSelected(e, false);
            if (e->parent())
                store.moveNode(e, nullptr, AttachMode::AsLastChild);
        }
        store.deleteSelectedNodes();
        // Every other entry of a restored note leaves the bin too; entries below it move up in its place.
        std::vector<TreeNode*> leftovers;
        for (TreeNode* e : store.nodes())
            if (restored.contains(noteIdOf(nodeRecord(e).ID)))
                leftovers.push_back(e);
        for (TreeNode* e : leftovers) {
            while (TreeNode* child = e->firstChild())
                store.moveNode(child, e, AttachMode::Before);
            store.deleteNode(e);
        }
        FixedTrees::SaveRecycleBin();
    } catch (const std::exception& fault) {
        // Every library, the bin and their files as they were.
        const QStringList left = undo ? undo->undo() : QStringList();
        reportFailure(TreeText::BinRestoreFailed, TreeText::BinRestoreNotUndone, fault, left);
    }
    for (const QString& id : restored)
        NoteWindowOp(3, id, QStringLiteral("1"));
    if (!gone.isEmpty())
        storage::ShowInfo(treeMessage(TreeText::BinNoteGone, gone));
}

void RecycleBin::HuiDelClick(QObject*)
{
    VirtualTree* bin = TreeHuiShouZhan();
    if (!bin)
        return;
    try {
        DeleteSelectedNotes(2, bin); // puts every library, the bin and the files back when it fails
    } catch (const std::exception& fault) {
        reportFailure(TreeText::BinDeleteFailed, TreeText::BinDeleteNotUndone, fault);
    }
}

} // namespace trees
