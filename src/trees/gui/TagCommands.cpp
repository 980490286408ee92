/*
 * Builds tag and favourite entries from note records and runs the commands of both trees. Each
 * command first checks its tree through canRead, which refuses while an edit is open and drops
 * hidden nodes from the selection. Insert commands then walk the notes tree's selection with
 * copySelection and save the target tree once, after every entry is added. Kind 1 entries are made
 * by AddEntryCopy; kind 2 splits a tag entry into a new top-level entry with its own copy id and
 * fresh timestamps.
 */
#include "trees/gui/TagCommands.h"

#include "platform/tree/VirtualTree.h"
#include "storage/FileId.h"
#include "trees/NodeRecord.h"
#include "trees/NodeTimeStamp.h"
#include "trees/NoteIds.h"
#include "trees/gui/EntryCopy.h"
#include "trees/gui/FixedTrees.h"
#include "trees/gui/MainTrees.h"
#include "trees/gui/NoteLocator.h"

namespace trees {

using platform::TreeNode;
using platform::VirtualTree;

namespace {

// Each call appends a new file id to the same note id, so one note can have several tag entries.
QString copyId(const QString& noteId) { return noteId + u'-' + storage::NewFileId(0); }

// A command acts on the selection the user sees: hidden nodes leave it first.
bool canRead(VirtualTree* tree)
{
    // While an in-place editor is open the command does nothing, so it never acts on a node whose
    // text is still being typed.
    if (!tree || tree->isEditing())
        return false;
    tree->deselectHiddenNodes();
    return tree->store().selectedCount() > 0;
}

// An entry for every selected note (without those under a selected ancestor) and its descendants.
template <class MakeEntry>
void copySelection(MakeEntry make)
{
    VirtualTree* notes = TreeBJ();
    // Only roots come back (a selected node under a selected ancestor is left out), so each
    // subtree is copied once; the inner loop then adds every descendant of the root, selected or
    // not.
    for (TreeNode* root : notes->store().selectedNodes(true)) {
        make(root);
        for (TreeNode* d : notes->store().nodes(root))
            make(d);
    }
}

void deleteSelectedEntries(VirtualTree* tree)
{
    if (!canRead(tree))
        return;
    // Deleting a node takes its branch with it; the tree is then saved as whichever fixed tree it
    // is.
    tree->store().deleteSelectedNodes();
    FixedTrees::SaveFixedTree(tree);
}

void editFirstSelected(VirtualTree* tree)
{
    if (!tree)
        return;
    tree->deselectHiddenNodes();
    if (TreeNode* first = tree->store().firstSelected())
        tree->editNode(first, 0);
}

} // namespace

TreeNode* TagCommands::AddTagEntry(int kind, TreeNode* node)
{
    VirtualTree* tags = TreeBQ();
    if (!tags || !node)
        return nullptr;
    if (kind == 1)
        return AddEntryCopy(tags, node, copyId(nodeRecord(node).ID));
    // Any kind other than 1 or 2 adds nothing.
    if (kind != 2)
        return nullptr;
    // The source record is copied before addChild, so adding the new node cannot disturb the
    // values being copied.
    const NoteNodeData source = nodeRecord(node);
    // A null parent makes the split a top-level entry.
    TreeNode* entry = tags->store().addChild(nullptr);
    NoteNodeData& r = nodeRecord(entry);
    r = source;
    // The ID is rebuilt from noteIdOf(source.ID), not from source.ID itself; every other field,
    // XID included, stays as copied.
    r.ID = copyId(noteIdOf(source.ID));
    // Both timestamps get the same instant, so the split entry starts out unmodified.
    r.ModifyTime = NodeTimeStamp();
    r.CreateTime = r.ModifyTime;
    return entry;
}

TreeNode* TagCommands::AddFavourite(int kind, TreeNode* node)
{
    if (kind != 1 || !node)
        return nullptr;
    // A favourite keeps the note's own ID unchanged, unlike a tag entry, which gets a copy id.
    return AddEntryCopy(TreeShouCang(), node, nodeRecord(node).ID);
}

void TagCommands::BQInsBJClick(QObject*)
{
    if (!canRead(TreeBJ()) || !TreeBQ())
        return;
    // Results are ignored; a node that gives no entry is just skipped.
    copySelection([](TreeNode* n) { AddTagEntry(1, n); });
    FixedTrees::SaveTagTree();
}

void TagCommands::SCInsExecute(QObject*)
{
    if (!canRead(TreeBJ()) || !TreeShouCang())
        return;
    copySelection([](TreeNode* n) { AddFavourite(1, n); });
    FixedTrees::SaveFavourites();
}

void TagCommands::BQnewExecute(QObject*)
{
    VirtualTree* tags = TreeBQ();
    if (!canRead(tags))
        return;
    // A null first selection makes AddTagEntry return nullptr; nothing is saved here in either
    // case.
    AddTagEntry(2, tags->store().firstSelected());
}

void TagCommands::BQdelClick(QObject*) { deleteSelectedEntries(TreeBQ()); }

void TagCommands::SCdelClick(QObject*) { deleteSelectedEntries(TreeShouCang()); }

void TagCommands::BQchgmmClick(QObject*) { editFirstSelected(TreeBQ()); }

void TagCommands::SCchgMMClick(QObject*) { editFirstSelected(TreeShouCang()); }

} // namespace trees
