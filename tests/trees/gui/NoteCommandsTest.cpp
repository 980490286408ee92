// New notes, opening them in note windows, retitling and acting on open windows.
#include "TreesMainWindow.h"

#include "editor/ReadOnlySwitches.h"
#include "storage/NoteArchive.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"
#include "storage/StoragePaths.h"
#include "trees/TreeFile.h"
#include "trees/gui/NewNoteCommands.h"
#include "trees/gui/NoteLocator.h"
#include "trees/gui/NoteOpener.h"
#include "trees/gui/RetitleCommands.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace qytest;
using platform::TreeNode;
using trees::NewNoteCommands;
using trees::NoteOpener;

// Note command tests need nothing beyond the shared TreesFixture.
class NoteCommandsTest : public TreesFixture {};

TEST_F(NoteCommandsTest, NoLibraryOpenMakesNothing)
{
    const auto before = snapshot();
    // With no library open, both commands return without adding a node, writing a file or opening
    // a window.
    NewNoteCommands::BJnewExecute(nullptr);
    NewNoteCommands::BJ_NewGengExecute(nullptr);
    EXPECT_TRUE(window->notes->store().isEmpty());
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(editor::noteWindows().isEmpty());
}

TEST_F(NoteCommandsTest, NewNoteGoesUnderTheFirstSelectedNodeNewRootToTheTop)
{
    newLibrary();
    TreeNode* a = newNote("a");
    TreeNode* b = newNote("b");
    saveLibrary();
    // b is passed first, yet the new note lands under a, the earlier of the two in the tree.
    selectOnly(window->notes, {b, a});
    NewNoteCommands::BJnewExecute(nullptr);
    ASSERT_EQ(a->childCount(), 1);
    TreeNode* made = a->child(0);
    EXPECT_EQ(cap(made), QString::fromUtf8("新记"));
    EXPECT_EQ(window->notes->store().selectedNodes(), std::vector<TreeNode*>{made});
    EXPECT_EQ(window->notes->store().focusedNode(), made);
    ASSERT_NE(editor::activeNoteWindow(), nullptr);
    EXPECT_EQ(editor::activeNoteWindow()->ID, rec(made).ID);
    // The library's tree file already holds it.
    platform::NodeStore reread;
    trees::LoadTreeFile(reread, storage::libraryTreePath(openLibrary()), true);
    // a, b and the new note are on disk, so the command saved the tree right away.
    EXPECT_EQ(reread.totalCount(), 3);

    // With the tag of BJ_NewGeng at 0, the new root goes to the top level, which now holds 3
    // nodes.
    NewNoteCommands::BJ_NewGengExecute(nullptr); // made is selected, the new root goes to the top
    EXPECT_EQ(window->notes->store().topLevelCount(), 3);
    EXPECT_EQ(platform::tag(window->act("BJ_NewGeng")), 0);
    platform::setTag(window->act("BJ_NewGeng"), 7); // any other placement does nothing
    // With the tag at 7, BJnewExecute adds nothing: the total stays 4 (a, b, the note under a and
    // the new root).
    NewNoteCommands::BJnewExecute(nullptr);
    EXPECT_EQ(window->notes->store().totalCount(), 4);
}

TEST_F(NoteCommandsTest, WindowLimitClosesTheLeastRecentlyActiveUnpinnedWindows)
{
    newLibrary();
    QList<TreeNode*> nodes;
    for (int i = 0; i < 6; ++i)
        nodes << newNote(QString::number(i));
    // WindowsMax allows 3 unpinned windows; opening 1 to 4 after the pinned 0 closes 1, the least
    // recently active.
    platform::setTag(window->act("WindowsMax"), 3);
    NoteOpener::OpenNoteWindow(window->notes, nodes[0]);
    windowOf(rec(nodes[0]).ID)->setPinned(true);
    for (int i = 1; i <= 4; ++i)
        NoteOpener::OpenNoteWindow(window->notes, nodes[i]);
    // Closed windows are destroyed through deferred deletion, so those events are sent before the
    // open windows are listed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Pinned 0 stays; of 1-4 only the two most recent and the new one are open: 2, 3, 4.
    QStringList open;
    for (TTXT1* w : editor::noteWindows())
        open << w->Cap;
    open.sort();
    // The extra parentheses keep the list's commas out of the macro's arguments.
    EXPECT_EQ(open, (QStringList{"0", "2", "3", "4"}));
    // Opening an open note activates its window without a new one.
    NoteOpener::OpenNoteWindow(window->notes, nodes[2]);
    EXPECT_EQ(editor::activeNoteWindow()->Cap, "2");
    EXPECT_EQ(editor::noteWindows().size(), 4);
}

TEST_F(NoteCommandsTest, OpeningTakesIconEditabilityAndReadOnlyState)
{
    newLibrary();
    TreeNode* n = newNote("n");
    rec(n).ImgIn = 60;
    // Stores "0" under EditIS for this note, which opens it read-only and checks WB_OlRedO1.
    storage::SettingValue(u'w', "EditIS", rec(n).ID, "0");
    NoteOpener::OpenNoteWindow(window->notes, n);
    TTXT1* w = editor::activeNoteWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "n");
    EXPECT_FALSE(w->IsEditable);
    EXPECT_FALSE(w->IsModified);
    EXPECT_TRUE(window->act("WB_OlRedO1")->isChecked());
    EXPECT_FALSE(w->windowIcon().isNull());
}

TEST_F(NoteCommandsTest, OpeningReadsTheNotesReadOnlySwitchAsTheEditorDoes)
{
    newLibrary();
    struct Case {
        const char* value;
        bool editable;
    };
    // Each case pairs a stored EditIS value with the editability the window must get; the last
    // check keeps the opener in step with ReadOnlySwitches.
    for (const Case& c : {Case{"0", false}, Case{"False", false}, Case{"false", false}, Case{"True", true},
                          Case{"7", true}, Case{"what", true}, Case{"$0", false}, Case{"0x0", false},
                          Case{"0x10", true}, Case{"", true}}) {
        TreeNode* n = newNote(c.value);
        storage::SettingValue(u'w', "EditIS", rec(n).ID, c.value);
        NoteOpener::OpenNoteWindow(window->notes, n);
        TTXT1* w = windowOf(rec(n).ID);
        ASSERT_NE(w, nullptr) << c.value;
        EXPECT_EQ(w->IsEditable, c.editable) << '"' << c.value << '"';
        EXPECT_EQ(w->IsEditable, editor::ReadOnlySwitches::noteEditableSetting(rec(n).ID)) << c.value;
    }
}

TEST_F(NoteCommandsTest, DamagedArchiveShowsAnErrorAndLeavesTheWindowPainting)
{
    newLibrary();
    TreeNode* n = newNote("n");
    // The archive is replaced by text that cannot be read as an archive.
    ASSERT_TRUE(writeAll(storage::noteArchivePath(rec(n).ID), "not an archive"));
    const QByteArray damaged = readAll(storage::noteArchivePath(rec(n).ID));
    // Opening throws StorageError, but window updates are enabled again, no override cursor is
    // left, no window stays, and the archive is untouched.
    EXPECT_THROW(NoteOpener::OpenNoteWindow(window->notes, n), storage::StorageError);
    EXPECT_TRUE(window->updatesEnabled());
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_EQ(windowOf(rec(n).ID), nullptr);
    EXPECT_EQ(readAll(storage::noteArchivePath(rec(n).ID)), damaged);
}

TEST_F(NoteCommandsTest, InPlaceRetitleUpdatesOnlyThatNotesWindowAndSaves)
{
    newLibrary();
    TreeNode* a = newNote("a");
    TreeNode* b = newNote("b");
    saveLibrary();
    NoteOpener::OpenNoteWindow(window->notes, a);
    NoteOpener::OpenNoteWindow(window->notes, b);
    const QString treeFile = storage::libraryTreePath(openLibrary());

    const auto before = snapshot();
    // The unchanged caption with column -1 leaves the snapshot as it was.
    trees::RetitleCommands::TreeBJNewText(window->notes, a, -1, "a"); // unchanged
    EXPECT_EQ(snapshot(), before);

    // Only a's window takes the new title and Cap; b's window keeps its own, and the tree file
    // holds the new caption.
    trees::RetitleCommands::TreeBJNewText(window->notes, a, 0, "A2");
    EXPECT_EQ(cap(a), "A2");
    EXPECT_EQ(windowOf(rec(a).ID)->windowTitle(), "A2");
    EXPECT_EQ(windowOf(rec(a).ID)->Cap, "A2");
    EXPECT_EQ(windowOf(rec(b).ID)->windowTitle(), "b");
    platform::NodeStore reread;
    trees::LoadTreeFile(reread, treeFile, true);
    EXPECT_EQ(cap(reread.topLevel(0)), "A2");

    // An empty caption is accepted and saved; a title for column 1 is ignored.
    trees::RetitleCommands::TreeBJNewText(window->notes, b, 0, ""); // an empty title is kept
    trees::LoadTreeFile(reread, treeFile, true);
    EXPECT_EQ(cap(reread.topLevel(1)), "");
    trees::RetitleCommands::TreeBJNewText(window->notes, b, 1, "x"); // another column is ignored
    EXPECT_EQ(cap(b), "");
}

TEST_F(NoteCommandsTest, RetitleFromTheNoteWindowUsesTheTitleAsProposal)
{
    newLibrary();
    TreeNode* n = newNote("old");
    saveLibrary();
    NoteOpener::OpenNoteWindow(window->notes, n);
    // The dialog proposes the active window's title; accepting it unchanged alters nothing.
    answers = {{Answer::Text, "old"}}; // accepted unchanged: nothing happens
    trees::RetitleCommands::BJChgMM2DQExecute(nullptr);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].proposed, "old");
    EXPECT_EQ(cap(n), "old");

    // Spaces around the answer are trimmed before the caption, the window title and the tree file
    // are updated.
    answers = {{Answer::Text, "  new title "}};
    trees::RetitleCommands::BJChgMM2DQExecute(nullptr);
    EXPECT_EQ(cap(n), "new title");
    EXPECT_EQ(editor::activeNoteWindow()->windowTitle(), "new title");
    platform::NodeStore reread;
    trees::LoadTreeFile(reread, storage::libraryTreePath(openLibrary()), true);
    EXPECT_EQ(cap(reread.topLevel(0)), "new title");
}

TEST_F(NoteCommandsTest, NoteWindowOpDefaultsAndResults)
{
    newLibrary();
    TreeNode* n = newNote("n");
    const QString id = rec(n).ID;
    // With no window open for the note, the operation returns false.
    EXPECT_FALSE(trees::NoteWindowOp(2, id, "60"));
    NoteOpener::OpenNoteWindow(window->notes, n);
    // Operation 2 sets the window's ImgIn from the text; a non-number gives 0, and 200 is still
    // accepted.
    EXPECT_TRUE(trees::NoteWindowOp(2, id, "3"));
    EXPECT_EQ(windowOf(id)->ImgIn, 3);
    EXPECT_TRUE(trees::NoteWindowOp(2, id, "x"));
    EXPECT_EQ(windowOf(id)->ImgIn, 0);
    EXPECT_TRUE(trees::NoteWindowOp(2, id, "200")); // outside the image list: the plain icon
    EXPECT_TRUE(trees::NoteWindowOp(3, id, "x"));
    EXPECT_EQ(windowOf(id)->LX, 1);
    EXPECT_TRUE(trees::NoteWindowOp(9, id, ""));
    windowOf(id)->IsModified = true;
    // Operation 1 closes the window although it is modified, and no save question is asked.
    EXPECT_TRUE(trees::NoteWindowOp(1, id, ""));
    EXPECT_EQ(windowOf(id), nullptr);
    EXPECT_TRUE(asked.isEmpty()); // no save question
}

TEST_F(NoteCommandsTest, MiddleClickShowsTheRecord)
{
    newLibrary();
    TreeNode* n = newNote("n");
    window->notes->store().setFocusedNode(n);
    answers = {{Answer::Ok}};
    // A middle-button release on the focused node shows its record as lines starting with Cap, ID
    // and XID, and opens no window.
    NoteOpener::TreeBJMouseUp(window->notes, Qt::MiddleButton, {}, {});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.startsWith("Cap:n\rID:" + rec(n).ID + "\rXID:"));
    EXPECT_TRUE(editor::noteWindows().isEmpty());
}

TEST_F(NoteCommandsTest, TypingATitleInTheTreeRetitlesAndSaves)
{
    newLibrary();
    TreeNode* a = newNote("a");
    saveLibrary();
    selectOnly(window->notes, {a});
    // Starts editing the selected node's title in the tree; the editor is the tree's QLineEdit
    // child.
    trees::RetitleCommands::BJ_ChongMMExecute(nullptr);
    ASSERT_TRUE(window->notes->isEditing());
    auto* editor = window->notes->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QString::fromUtf8("打字"));
    // Ending the edit commits the typed title to the node and saves it to the tree file.
    EXPECT_TRUE(window->notes->endEditNode());
    EXPECT_EQ(cap(a), QString::fromUtf8("打字"));
    platform::NodeStore reread;
    trees::LoadTreeFile(reread, storage::libraryTreePath(openLibrary()), true);
    EXPECT_EQ(cap(reread.topLevel(0)), QString::fromUtf8("打字"));
}

TEST_F(NoteCommandsTest, AClickOnEmptyTreeSpaceKeepsTheNoteForTheNextCommand)
{
    newLibrary();
    TreeNode* a = newNote("a");
    newNote("b");
    saveLibrary();
    QWidget* viewport = window->notes->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, window->notes->nodeRect(a).center());
    // Three pixels above the viewport's bottom, below both rows, is asserted to hold no node.
    const QPoint empty(viewport->width() / 2, viewport->height() - 3);
    ASSERT_EQ(window->notes->nodeAt(empty), nullptr);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, empty);
    // The click on empty space keeps a selected, so the next new note goes under a.
    EXPECT_TRUE(a->isSelected());
    window->act("BJnew")->trigger();
    ASSERT_EQ(a->childCount(), 1); // the new note lands under the kept node
    EXPECT_EQ(cap(a->child(0)), QString::fromUtf8("新记"));
}
