// Locating notes across libraries and trees, the trees' shared events, and loads that never write.
#include "TreesMainWindow.h"

#include "storage/StoragePaths.h"
#include "trees/NodeIcon.h"
#include "trees/TreeFile.h"
#include "trees/gui/FixedTrees.h"
#include "trees/gui/NoteLocator.h"
#include "trees/gui/NoteOpener.h"
#include "trees/gui/RecycleBin.h"
#include "trees/gui/TagCommands.h"
#include "trees/gui/TreeEvents.h"

using namespace qytest;
using platform::TreeNode;
using trees::LocateNote;

// Locate tests need nothing beyond the shared TreesFixture.
class LocateTest : public TreesFixture {};

TEST_F(LocateTest, SwitchesLibraryAndFindsTheFirstMatchWithoutOpening)
{
    const QString a = newLibrary();
    TreeNode* na = newNote("na");
    saveLibrary();
    const QString naId = rec(na).ID;
    newLibrary();
    newNote("nb");
    saveLibrary();
    // With nb's library open, LocateNote switches to a and returns the first node carrying naId,
    // but selects nothing and opens no note window.
    TreeNode* found = LocateNote(0, a, window->notes, 1, naId);
    EXPECT_EQ(openLibrary(), a);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(cap(found), "na");
    EXPECT_EQ(window->notes->store().selectedCount(), 0);
    EXPECT_TRUE(editor::noteWindows().isEmpty());
    // Only one node has naId, so asking for the second match returns null; the empty library id
    // switches nothing.
    EXPECT_EQ(LocateNote(0, "", window->notes, 2, naId), nullptr); // match 2 matches nothing
    // An id of the usual length that names no library returns null and leaves a open.
    EXPECT_EQ(LocateNote(0, "999999999999999999", window->notes, 1, "nope"), nullptr);
    EXPECT_EQ(openLibrary(), a); // an unknown library switches nothing
}

TEST_F(LocateTest, TheLaterOfTwoItemsWithOneIdIsClicked)
{
    const QString a = newLibrary();
    newLibrary();
    // A second item carrying a's id, as a damaged menu might.
    QAction* copy = new QAction("copy", window->libraryMenu);
    copy->setCheckable(true);
    // The hint is the item's position, the separator and a's id, so this item claims a's library
    // just as the real item does.
    platform::setHint(copy, QString::number(window->libraryMenu->actions().size()) + "[!|3~" + a);
    window->libraryMenu->addAction(copy);
    // The copy is wired to KuCK like a menu item, so clicking it checks it.
    QObject::connect(copy, &QAction::triggered, window.get(), [this, copy] { window->KuCK(copy); });
    // The note id matches nothing; only which of the two items is clicked is checked here.
    LocateNote(0, a, window->notes, 1, "x");
    EXPECT_TRUE(copy->isChecked());
}

TEST_F(LocateTest, OpeningANoteInTheBinShowsItsBinEntry)
{
    newLibrary();
    TreeNode* n = newNote("n");
    selectOnly(window->notes, {n});
    // The note is sent to the bin and the tree's selection is cleared, so any later selection
    // comes from LocateNote.
    trees::RecycleBin::BJdelReClick(nullptr);
    window->notes->store().clearSelection();
    // In mode 1 the located node is the one in the bin: page 3 opens with one selected bin entry,
    // and a note window opens.
    TreeNode* found = LocateNote(1, openLibrary(), window->notes, 1, rec(n).ID);
    EXPECT_EQ(found, n);
    EXPECT_EQ(window->notes->store().selectedCount(), 0);
    EXPECT_EQ(window->pages->currentIndex(), 3);
    ASSERT_EQ(window->bin->store().selectedCount(), 1);
    TTXT1* w = editor::activeNoteWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->LX, 100);
}

TEST_F(LocateTest, ClickOnATagEntryOpensTheNoteAndKeepsTheTagsPage)
{
    const QString a = newLibrary();
    TreeNode* n = newNote("n");
    saveLibrary();
    selectOnly(window->notes, {n});
    // Adds the selected note to the tags tree; opening another library then means the tag click
    // has to switch back to a.
    trees::TagCommands::BQInsBJClick(nullptr);
    newLibrary();
    TreeNode* entry = window->tags->store().topLevel(0);
    window->tags->store().setFocusedNode(entry);
    // A left-button release on the focused tag entry opens its note in a's library, stays on page
    // 1 and leaves window updates enabled.
    trees::NoteOpener::TreeBJMouseUp(window->tags, Qt::LeftButton, {}, {});
    EXPECT_EQ(openLibrary(), a);
    EXPECT_EQ(window->pages->currentIndex(), 1);
    ASSERT_NE(editor::activeNoteWindow(), nullptr);
    EXPECT_EQ(editor::activeNoteWindow()->Cap, "n");
    EXPECT_TRUE(window->updatesEnabled());
}

class TreeEventsTest : public TreesFixture {};

TEST_F(TreeEventsTest, TextAndIconsThroughTheTrees)
{
    newLibrary();
    TreeNode* n = newNote("n");
    rec(n).ImgIn = 60;
    using trees::TreeEvents;
    // Column 0 gives the caption, other columns and a null node give an empty string.
    EXPECT_EQ(TreeEvents::TreeBJGetText(window->notes, n, 0), "n");
    EXPECT_EQ(TreeEvents::TreeBJGetText(window->notes, n, 1), "");
    EXPECT_EQ(TreeEvents::TreeBJGetText(window->notes, nullptr, 0), "");
    // Normal and selected icons both give ImgIn; state and overlay give kNoImage.
    EXPECT_EQ(TreeEvents::TreeBJGetImageIndex(window->notes, n, 0, platform::ImageKind::Normal), 60);
    EXPECT_EQ(TreeEvents::TreeBJGetImageIndex(window->notes, n, 0, platform::ImageKind::Selected), 60);
    EXPECT_EQ(TreeEvents::TreeBJGetImageIndex(window->notes, n, 0, platform::ImageKind::State), trees::kNoImage);
    EXPECT_EQ(TreeEvents::TreeBJGetImageIndex(window->notes, n, 0, platform::ImageKind::Overlay), trees::kNoImage);
    rec(n).ImgIn = 12345; // damaged: the default icon, never outside the image list
    // An index past the image list falls back to 14, so the tree never asks for an image that does
    // not exist.
    EXPECT_EQ(TreeEvents::TreeBJGetImageIndex(window->notes, n, 0, platform::ImageKind::Normal), 14);
    EXPECT_EQ(window->notes->nodeModel()->data(window->notes->nodeModel()->indexOf(n), Qt::DisplayRole).toString(), "n");

    TreeNode* row = window->search->store().addChild(nullptr);
    // Search rows take their icons from ModifyTime; the expected indexes for columns 1 and 2 are
    // checked as they stand.
    rec(row).ModifyTime = "TreeBQ|||||||";
    EXPECT_EQ(TreeEvents::TreeBJGetImageIndex(window->search, row, 1, platform::ImageKind::Normal), 9);
    EXPECT_EQ(TreeEvents::TreeBJGetImageIndex(window->search, row, 2, platform::ImageKind::Normal), 22);
}

// The pixels of a row's branch area (left of its cell) that differ from the row's background.
int branchInk(platform::VirtualTree* tree, TreeNode* node)
{
    const QRect cell = tree->nodeRect(node);
    const QImage shot = tree->viewport()->grab().toImage();
    // The background is sampled two pixels inside the right edge on the row's centre line, a spot
    // taken to be left unpainted.
    const QRgb background = shot.pixel(shot.width() - 2, cell.center().y());
    int ink = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = 0; x < cell.left(); ++x)
            ink += shot.pixel(x, y) != background;
    return ink;
}

TEST_F(TreeEventsTest, TheTreesWithoutColumnsShowRootAndTreeLines)
{
    const struct {
        platform::VirtualTree* tree;
        bool lines;
    } cases[] = {{window->notes, true}, {window->tags, true}, {window->favourites, true}, {window->bin, true},
                 {window->search, false}};
    for (const auto& c : cases) {
        platform::NodeStore& s = c.tree->store();
        TreeNode* parent = s.addChild(nullptr);
        rec(parent).Cap = "parent";
        TreeNode* leaf = s.addChild(parent);
        rec(leaf).Cap = "leaf";
        s.setExpanded(parent, true);
        s.clearSelection();
        // A fixed size and a round of events make each tree lay out and paint both rows before the
        // leaf's rect is read.
        c.tree->setFixedSize(240, 120);
        QApplication::processEvents();
        ASSERT_TRUE(c.tree->nodeRect(leaf).isValid()) << c.tree->objectName().toStdString();
        // A leaf has no expand button: whatever stands left of it is a line.
        EXPECT_EQ(branchInk(c.tree, leaf) > 0, c.lines) << c.tree->objectName().toStdString();
    }
}

TEST_F(TreeEventsTest, LoadingTreesRunsNoSaveEvenWhenCaptionsDiffer)
{
    const QString lib = newLibrary();
    TreeNode* n = newNote("old");
    saveLibrary();
    selectOnly(window->notes, {n});
    trees::TagCommands::BQInsBJClick(nullptr);
    // Rewrite both files so that their caption chunks say "new" ("old" is the last 6 bytes of each).
    for (const QString& path : {storage::libraryTreePath(lib), paths().tagTreeFile}) {
        QByteArray bytes = readAll(path);
        // Captions are stored as UTF-16LE, so "old" is 6 bytes; replacing it with "new" keeps the
        // file size.
        ASSERT_TRUE(bytes.endsWith(QByteArray("o\0l\0d\0", 6)));
        bytes.replace(bytes.size() - 6, 6, QByteArray("n\0e\0w\0", 6));
        ASSERT_TRUE(writeAll(path, bytes));
    }
    // A new library is opened so the trigger below reads a's rewritten tree file.
    newLibrary();
    const auto before = snapshot();
    libraryItems()[0]->trigger();
    trees::FixedTrees::LoadFixedTrees();
    EXPECT_EQ(cap(window->notes->store().topLevel(0)), "new");
    EXPECT_EQ(cap(window->tags->store().topLevel(0)), "new");
    // Both trees now show "new", yet the snapshot is unchanged and no dialog appeared, so loading
    // wrote nothing.
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(TreeEventsTest, DamagedFixedTreeThrowsAndIsNotSavedOver)
{
    ASSERT_TRUE(writeAll(paths().tagTreeFile, "damaged"));
    // Loading the damaged tag file throws, and a save after that throws too, leaving the file's
    // bytes alone.
    EXPECT_THROW(trees::FixedTrees::LoadFixedTrees(), storage::StorageError);
    EXPECT_THROW(trees::FixedTrees::SaveTagTree(), storage::FileError);
    EXPECT_EQ(readAll(paths().tagTreeFile), "damaged");
}
