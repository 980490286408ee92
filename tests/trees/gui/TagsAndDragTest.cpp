// Tag and favourite entries, and rearranging nodes by drag and drop.
#include "TreesMainWindow.h"

#include "storage/StoragePaths.h"
#include "trees/TreeFile.h"
#include "trees/gui/DragCommands.h"
#include "trees/gui/TagCommands.h"

using namespace qytest;
using platform::DropMode;
using platform::TreeNode;
using trees::DragCommands;
using trees::TagCommands;

// Each test calls buildNotes first; until then the four node pointers stay null and lib is empty,
// and the tests compare entry XIDs with lib and entry IDs with the notes' IDs.
class TagsTest : public TreesFixture {
protected:
    // A(B, C(D)) in a new library.
    void buildNotes()
    {
        lib = newLibrary();
        a = newNote("A");
        b = newNote("B", a);
        c = newNote("C", a);
        d = newNote("D", c);
        // The library is written to disk before any tag or favourite command runs.
        saveLibrary();
    }
    QString lib;
    TreeNode *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
};

// Selecting A and C tags A's branch once. The tag tree gets entries for A, B, C and D, and each
// entry records its library and its parent note.
TEST_F(TagsTest, TaggingABranchRepeatsItsShape)
{
    buildNotes();
    selectOnly(window->notes, {a, c}); // c under a selected ancestor is taken once
    TagCommands::BQInsBJClick(nullptr);
    platform::NodeStore& tags = window->tags->store();
    // 4 = A, B, C and D; C, selected again under A, adds no second copy.
    ASSERT_EQ(tags.totalCount(), 4);
    TreeNode* ea = tags.topLevel(0);
    EXPECT_EQ(cap(ea), "A");
    EXPECT_EQ(rec(ea).XID, lib);
    EXPECT_TRUE(rec(ea).ID.startsWith(rec(a).ID + "-"));
    // An entry's ID is the note's ID, a dash and a suffix, 37 characters in all.
    EXPECT_EQ(rec(ea).ID.size(), 37);
    ASSERT_EQ(ea->childCount(), 2);
    TreeNode* ec = ea->child(1);
    EXPECT_EQ(cap(ec), "C");
    // A top entry's XID is the library ID alone. A nested entry's XID adds "[!|3~" and its parent
    // note's ID, so C's entry names A and D's entry names C.
    EXPECT_EQ(rec(ec).XID, lib + "[!|3~" + rec(a).ID);
    ASSERT_EQ(ec->childCount(), 1);
    EXPECT_EQ(rec(ec->child(0)).XID, lib + "[!|3~" + rec(c).ID);
    EXPECT_EQ(rec(ec->child(0)).ModifyTime, rec(ec->child(0)).CreateTime);

    platform::NodeStore saved;
    // Reading the tag file back shows the command saved all four entries.
    trees::LoadTreeFile(saved, paths().tagTreeFile, true);
    EXPECT_EQ(saved.totalCount(), 4);
}

// B is tagged first while A has no entry, so B goes to the top. After A is tagged, B's next entry
// goes under A's entry at top level 1.
TEST_F(TagsTest, ChildGoesUnderItsParentsFirstEntryOrToTheTop)
{
    buildNotes();
    selectOnly(window->notes, {b});
    TagCommands::BQInsBJClick(nullptr);
    EXPECT_EQ(topTitles(window->tags), QStringList{"B"});
    EXPECT_EQ(rec(window->tags->store().topLevel(0)).XID, lib);
    selectOnly(window->notes, {a});
    TagCommands::BQInsBJClick(nullptr);
    selectOnly(window->notes, {b});
    TagCommands::BQInsBJClick(nullptr);
    TreeNode* ea = window->tags->store().topLevel(1);
    EXPECT_EQ(cap(ea), "A");
    EXPECT_EQ(ea->childCount(), 3); // B and C (with D) from tagging A, then B again
}

// Splitting C's entry makes a new top-level entry with a fresh ID built from C's note ID and the
// same XID. The tag file's bytes do not change.
TEST_F(TagsTest, SplitSavesNothingAndKeepsTheNoteId)
{
    buildNotes();
    selectOnly(window->notes, {a});
    TagCommands::BQInsBJClick(nullptr);
    const QByteArray file = readAll(paths().tagTreeFile);
    TreeNode* ec = window->tags->store().topLevel(0)->child(1);
    selectOnly(window->tags, {ec});
    TagCommands::BQnewExecute(nullptr);
    TreeNode* split = window->tags->store().topLevel(1);
    EXPECT_TRUE(rec(split).ID.startsWith(rec(c).ID + "-"));
    // One dash means the new ID comes from the note's ID, not from the split entry's ID with a
    // further suffix.
    EXPECT_EQ(rec(split).ID.count('-'), 1);
    EXPECT_NE(rec(split).ID, rec(ec).ID);
    EXPECT_EQ(rec(split).XID, rec(ec).XID);
    EXPECT_EQ(readAll(paths().tagTreeFile), file);
}

// Favourite entries keep the note's own ID with no suffix. A delete is ignored while a node is
// being edited, and it removes the branch and saves once the edit is cancelled.
TEST_F(TagsTest, DeleteRemovesBranchesAndSavesUnlessEditing)
{
    buildNotes();
    selectOnly(window->notes, {a});
    TagCommands::SCInsExecute(nullptr);
    platform::NodeStore& fav = window->favourites->store();
    EXPECT_EQ(rec(fav.topLevel(0)).ID, rec(a).ID);
    ASSERT_EQ(fav.totalCount(), 4);

    selectOnly(window->favourites, {fav.topLevel(0)->child(1)});
    window->favourites->editNode(fav.topLevel(0)->child(1));
    TagCommands::SCdelClick(nullptr);
    // The in-place editor is open, so nothing is removed.
    EXPECT_EQ(fav.totalCount(), 4);
    window->favourites->cancelEditNode();
    TagCommands::SCdelClick(nullptr);
    // 4 minus C and its child D leaves A and B.
    EXPECT_EQ(fav.totalCount(), 2);
    platform::NodeStore saved;
    trees::LoadTreeFile(saved, paths().favouritesFile, true);
    EXPECT_EQ(saved.totalCount(), 2);
    // No box was shown for either delete.
    EXPECT_TRUE(asked.isEmpty());
}

// Each test starts with top-level notes T, X and Y in a new, saved library. fileTitles reads the
// saved library file, so a test can tell whether a drop wrote it.
class DragTest : public TreesFixture {
protected:
    void SetUp() override
    {
        TreesFixture::SetUp();
        newLibrary();
        t = newNote("T");
        x = newNote("X");
        y = newNote("Y");
        saveLibrary();
    }
    QStringList fileTitles()
    {
        platform::NodeStore saved;
        trees::LoadTreeFile(saved, storage::libraryTreePath(openLibrary()), true);
        QStringList titles;
        for (TreeNode* n : saved.nodes())
            titles << cap(n);
        return titles;
    }
    TreeNode *t, *x, *y;
};

// Below T, X goes in first, then Y goes in directly under T, which gives T, Y, X. The selection
// stays X and Y for the Above drop. Then a fresh selection On T gives children Y then X, in tree
// order.
TEST_F(DragTest, SeveralNodesBelowComeReversedAboveAndOnKeepTheirOrder)
{
    selectOnly(window->notes, {x, y});
    DragCommands::TreeBJDragDrop(window->notes, window->notes, t, DropMode::Below);
    EXPECT_EQ(topTitles(window->notes), (QStringList{"T", "Y", "X"}));
    EXPECT_EQ(fileTitles(), (QStringList{"T", "Y", "X"}));

    DragCommands::TreeBJDragDrop(window->notes, window->notes, t, DropMode::Above);
    EXPECT_EQ(topTitles(window->notes), (QStringList{"Y", "X", "T"})); // Y then X, as selected in tree order

    selectOnly(window->notes, {x, y});
    DragCommands::TreeBJDragDrop(window->notes, window->notes, t, DropMode::On);
    ASSERT_EQ(t->childCount(), 2);
    EXPECT_EQ(cap(t->child(0)), "Y");
    EXPECT_EQ(cap(t->child(1)), "X");
}

// X is moved under T first. Then T is dropped below X, which would put T inside its own branch.
TEST_F(DragTest, MovingIntoOwnSubtreeStopsWithoutSaving)
{
    selectOnly(window->notes, {x});
    DragCommands::TreeBJDragDrop(window->notes, window->notes, t, DropMode::On); // X under T
    const QByteArray file = readAll(storage::libraryTreePath(openLibrary()));
    selectOnly(window->notes, {y, t});
    DragCommands::TreeBJDragDrop(window->notes, window->notes, x, DropMode::Below);
    // T goes first (tree order) and fails: X is inside it. Nothing saved.
    EXPECT_EQ(readAll(storage::libraryTreePath(openLibrary())), file);
    // Nowhere moves nothing but saves.
    selectOnly(window->notes, {y});
    // With no target node and DropMode::Nowhere, the file's bytes still change, so the file was
    // written.
    DragCommands::TreeBJDragDrop(window->notes, window->notes, nullptr, DropMode::Nowhere);
    EXPECT_NE(readAll(storage::libraryTreePath(openLibrary())), file);
}

// The drop test passes only when the source tree is the target tree. A drag from the tags tree or
// with no source is refused, and a drop from it leaves X and the file as they were.
TEST_F(DragTest, OnlyDragsFromTheSameTreeAreTaken)
{
    EXPECT_TRUE(DragCommands::TreeBJDragAllowed(window->notes, t, 0));
    EXPECT_TRUE(DragCommands::TreeBJDragOver(window->notes, window->notes, t, DropMode::On));
    EXPECT_FALSE(DragCommands::TreeBJDragOver(window->notes, window->tags, t, DropMode::On));
    EXPECT_FALSE(DragCommands::TreeBJDragOver(window->notes, nullptr, t, DropMode::On));
    const QByteArray file = readAll(storage::libraryTreePath(openLibrary()));
    selectOnly(window->notes, {x});
    DragCommands::TreeBJDragDrop(window->notes, window->tags, t, DropMode::On);
    EXPECT_EQ(x->parent(), nullptr);
    EXPECT_EQ(readAll(storage::libraryTreePath(openLibrary())), file);
}

// The row's centre can fall where the drop mode is not On. The loop scans the row's middle line
// left to right for the first pixel over T's title or icon, and falls back to the centre if it
// finds none.
TEST_F(DragTest, DropThroughTheTreeViewMovesAndSaves)
{
    window->notes->scrollIntoView(t);
    const QRect target = window->notes->nodeRect(t);
    // The rect is empty unless T is scrolled into view first.
    ASSERT_FALSE(target.isEmpty());
    platform::TreeNode* hit = nullptr;
    QPoint on = target.center();
    for (int px = target.left(); px < target.right(); ++px) // the title or the icon of T
        if (window->notes->dropModeAt(QPoint(px, target.center().y()), &hit) == DropMode::On) {
            on = QPoint(px, target.center().y());
            break;
        }
    ASSERT_EQ(window->notes->dropModeAt(on, &hit), DropMode::On);
    ASSERT_EQ(hit, t);
    selectOnly(window->notes, {x});
    EXPECT_TRUE(window->notes->performDrop(window->notes, on));
    EXPECT_EQ(x->parent(), t);
    EXPECT_EQ(fileTitles(), (QStringList{"T", "X", "Y"}));
    // A drag from the tags tree is refused by the notes tree.
    selectOnly(window->notes, {y});
    EXPECT_FALSE(window->notes->performDrop(window->tags, on));
    EXPECT_EQ(y->parent(), nullptr);
}
