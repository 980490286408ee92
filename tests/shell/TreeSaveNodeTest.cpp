// The main window's save-node event: while the notes tree is saved it collects the LibraryIndexLines in
// LibraryIndexText, which the catalogue then takes as the library's slice; the field is empty outside a
// save, and the other trees write their payloads without touching it.
#include "ShellFixture.h"

#include "platform/tree/VirtualTree.h"
#include "storage/CatalogueFile.h"
#include "storage/gui/SaveLibraryTree.h"
#include "trees/NodePayload.h"
#include "trees/NodeRecord.h"
#include "trees/NodeSaving.h"
#include "trees/gui/MainTrees.h"
#include "trees/gui/RecycleBin.h"

#include <gtest/gtest.h>

namespace {

class TreeSaveNode : public shtest::ShellFixture {};

// Fills a record with the given caption, ID and library (kept in XID) and fixed LX, Ver and ImgIn
// values, so test nodes differ only in those three strings.
trees::NoteNodeData note(const QString& cap, const QString& id, const QString& library)
{
    trees::NoteNodeData r;
    r.Cap = cap;
    r.ID = id;
    r.XID = library;
    r.LX = 1;
    r.Ver = 1;
    r.ImgIn = 53;
    return r;
}

TEST_F(TreeSaveNode, LibraryTreeSaveCollectsTheLinesInTheFieldAndEmptiesIt)
{
    TZI2020Main& w = open(true);
    const QString library = trees::openLibraryId();
    platform::NodeStore& store = trees::TreeBJ()->store();
    platform::TreeNode* parent = store.topLevel(0);
    ASSERT_NE(parent, nullptr);
    // A child under the first top-level node gives the notes tree at least two nodes, so the
    // post-order below has a child's line before its parent's.
    trees::nodeRecord(store.addChild(parent)) = note(QString::fromUtf8("子笔记"), "111213202605140002", library);

    // Post-order: the child's line before its parent's.
    QString expected;
    // The expected text is every node's line, appended in the same post-order the save walks, so
    // it should equal the field's content at the last node.
    for (platform::TreeNode* n : store.nodesPostOrder())
        trees::appendLibraryIndexLine(expected, *trees::findRecord(n));

    QStringList during;
    // The bound handler is copied, wrapped so the field is read after each node's own handler
    // runs, and put back after the save so later code sees the original handler.
    const auto bound = store.onSaveNode;
    ASSERT_TRUE(bound);
    store.onSaveNode = [&](const platform::TreeNode* n, QByteArray& s) {
        bound(n, s);
        during << w.LibraryIndexText;
    };
    // Leftover text must be dropped when the save starts; if it stayed, every snapshot would carry
    // it as a prefix and the last one would not equal the expected text.
    w.LibraryIndexText = QStringLiteral("left over from a failed save");
    storage::SaveLibraryTree(0, library);
    store.onSaveNode = bound;

    // One snapshot per node shows the handler ran once for each node of the tree.
    ASSERT_EQ(during.size(), store.totalCount());
    EXPECT_EQ(during.last(), expected);
    EXPECT_TRUE(w.LibraryIndexText.isEmpty());
    const auto catalogue = storage::CatalogueFile::load(w.CatalogueFile);
    ASSERT_TRUE(catalogue);
    // The catalogue's slice for this library, found by the library's position in its ID list, must
    // hold exactly the collected lines.
    EXPECT_EQ(catalogue->slice(catalogue->libraryIds().indexOf(library)), expected);
}

TEST_F(TreeSaveNode, OtherTreesWritePayloadsAndLeaveTheFieldAlone)
{
    TZI2020Main& w = open(true);
    // TreeBJ is listed last; the four trees before it must leave the field empty, and only TreeBJ
    // fills it.
    for (const char* name : {"TreeBQ", "TreeHuiShouZhan", "TreeShouCang", "TreeSS", "TreeBJ"}) {
        auto* tree = w.findChild<platform::VirtualTree*>(QString::fromLatin1(name));
        ASSERT_NE(tree, nullptr) << name;
        // A node in a scratch store belongs to no tree, so the payload depends only on its record
        // and the tree passed in.
        platform::NodeStore scratch;
        platform::TreeNode* node = scratch.addChild(nullptr);
        trees::nodeRecord(node) = note("t", "111213202605140003", "101213202605140007");
        w.LibraryIndexText.clear();
        QByteArray stream;
        w.TreeBJSaveNode(tree, node, stream);
        EXPECT_EQ(stream, trees::encodeNodePayload(*trees::findRecord(node))) << name;
        // Expected empty for every name except TreeBJ, and non-empty for TreeBJ.
        EXPECT_EQ(w.LibraryIndexText.isEmpty(), QByteArray(name) != "TreeBJ") << name;
    }
    // Cleared because the TreeBJ pass left its line in the field.
    w.LibraryIndexText.clear();
}

TEST_F(TreeSaveNode, ABinMoveSavesTheNotesTreeAndLeavesTheFieldEmpty)
{
    TZI2020Main& w = open(true);
    platform::NodeStore& store = trees::TreeBJ()->store();
    platform::TreeNode* note = store.topLevel(0);
    ASSERT_NE(note, nullptr);
    QStringList during;
    const auto bound = store.onSaveNode;
    store.onSaveNode = [&](const platform::TreeNode* n, QByteArray& s) {
        bound(n, s);
        during << w.LibraryIndexText;
    };
    store.clearSelection();
    store.setSelected(note, true);
    // Moving the selected top-level note to the bin saves the whole notes tree, which the wrapped
    // handler counts, and sets the note's LX to 100.
    trees::RecycleBin::BJdelReClick(nullptr);
    store.onSaveNode = bound;

    ASSERT_EQ(during.size(), store.totalCount()); // the notes tree was written
    EXPECT_EQ(trees::findRecord(note)->LX, 100);
    EXPECT_TRUE(w.LibraryIndexText.isEmpty());
}

} // namespace
