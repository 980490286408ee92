// Deleting notes for good from the notes tree: the question, the files, the early results.
#include "TreesMainWindow.h"

#include "search/MThread.h"
#include "storage/PendingTextFile.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"
#include "storage/StoragePaths.h"
#include "trees/TreeFile.h"
#include "trees/gui/NoteDeletion.h"
#include "trees/gui/NoteOpener.h"
#include "trees/gui/RecycleBin.h"

using namespace qytest;
using platform::TreeNode;
using trees::NoteDeletion;
using trees::NoteOpener;

// Deletion tests need nothing beyond the shared TreesFixture.
class NoteDeletionTest : public TreesFixture {};

TEST_F(NoteDeletionTest, EarlyResultsWithoutAQuestion)
{
    newLibrary();
    // Mode 1 on an empty tree returns true without asking; mode 2 with nothing selected returns
    // false.
    EXPECT_TRUE(NoteDeletion::DeleteSelectedNotes(1, window->notes)); // empty tree
    newNote("a");
    EXPECT_FALSE(NoteDeletion::DeleteSelectedNotes(2, window->notes)); // nothing selected
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(NoteDeletionTest, RefusingTheWholeLibraryQuestionLeavesNothingSelected)
{
    newLibrary();
    newNote("a");
    const auto before = snapshot();
    answers = {{Answer::No}};
    // Refusing the whole-library question returns false, clears the selection and keeps the note
    // and the files.
    EXPECT_FALSE(NoteDeletion::DeleteSelectedNotes(1, window->notes));
    EXPECT_EQ(window->notes->store().selectedCount(), 0);
    EXPECT_EQ(window->notes->store().totalCount(), 1);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(NoteDeletionTest, QuestionListsTitlesInTreeOrderAndCountsEveryNote)
{
    const QString lib = newLibrary();
    TreeNode* p = newNote("parent");
    for (int i = 0; i < 40; ++i)
        newNote(QString("c%1").arg(i, 2, 10, QChar('0')), p);
    selectOnly(window->notes, {p});
    answers = {{Answer::No}};
    // Parent and its 40 children make 41 notes to delete; the question is refused so nothing
    // changes.
    NoteDeletion::DeleteSelectedNotes(2, window->notes);
    ASSERT_EQ(asked.size(), 1);
    const QString text = asked[0].text;
    const QString head = storage::languageText(storage::lang::BJDelSel) + QString::fromUtf8("\r[新库]:41\r\rparent\r\nc00\r\n");
    EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
    // The title list follows tree order and stops after 30 titles (parent and c00 to c28) with a
    // line of dots.
    EXPECT_TRUE(text.endsWith("c28\r\n......\r\n"));
}

TEST_F(NoteDeletionTest, DeletingRemovesNodesArchivesAndOpenWindowsAndLeavesMarkers)
{
    const QString lib = newLibrary();
    TreeNode* a = newNote("a", nullptr, "text of a");
    TreeNode* child = newNote("child", a);
    TreeNode* b = newNote("b");
    saveLibrary();
    const QString aId = rec(a).ID;
    const QString childId = rec(child).ID;
    selectOnly(window->notes, {child});
    // The child is moved to the bin first; deleting a removes its bin entry as well.
    trees::RecycleBin::BJdelReClick(nullptr); // the child lies in the bin: it goes with its parent
    NoteOpener::OpenNoteWindow(window->notes, a);
    windowOf(aId)->IsModified = true;
    // A modified window leaves a pending text file for a.
    ASSERT_TRUE(QFileInfo::exists(storage::pendingTextPath(lib, aId))); // a pending text waits

    selectOnly(window->notes, {a});
    answers = {{Answer::Yes}};
    // Setting the closing flag stops a merge pass from removing the markers before they are
    // checked.
    editor::setProgramClosing(true); // no merge pass takes the markers away meanwhile
    NoteDeletion::BJdelExecute(nullptr);
    editor::setProgramClosing(false);
    ASSERT_EQ(asked.size(), 1); // no save question for the modified window
    // The single question counts 2 notes and lists a and child; no save question comes for the
    // modified window.
    EXPECT_TRUE(asked[0].text.endsWith("]:2\r\ra\r\nchild\r\n")) << asked[0].text.toStdString();
    EXPECT_EQ(windowOf(aId), nullptr);
    EXPECT_EQ(topTitles(window->notes), QStringList{"b"});
    for (const QString& id : {aId, childId}) {
        EXPECT_FALSE(QFileInfo::exists(storage::noteArchivePath(id)));
        // Each deleted note leaves a zero-byte pending text file, whether it was emptied or newly
        // created.
        EXPECT_EQ(QFileInfo(storage::pendingTextPath(lib, id)).size(), 0); // emptied or made
    }
    EXPECT_TRUE(QFileInfo::exists(storage::noteArchivePath(rec(b).ID)));
    EXPECT_TRUE(window->bin->store().isEmpty()); // a deleted note keeps no bin entry
    platform::NodeStore saved;
    // The recycle bin file on disk is empty too, and the library file keeps only b.
    trees::LoadTreeFile(saved, paths().recycleBinFile, false);
    EXPECT_TRUE(saved.isEmpty());
    trees::LoadTreeFile(saved, storage::libraryTreePath(lib), true);
    EXPECT_EQ(saved.totalCount(), 1);
}

TEST_F(NoteDeletionTest, AMergePassTakesTheMarkersUnlessClosing)
{
    const QString lib = newLibrary();
    TreeNode* a = newNote("a");
    const QString id = rec(a).ID;
    saveLibrary();
    // Waiting for the background thread first makes the pass count a settled baseline.
    search::JoinMThread();
    const int passes = search::MThreadPassCount();
    selectOnly(window->notes, {a});
    answers = {{Answer::Yes}};
    NoteDeletion::BJdelExecute(nullptr);
    search::JoinMThread();
    // Without the closing flag a merge pass runs after the deletion and removes the marker.
    EXPECT_GT(search::MThreadPassCount(), passes);
    EXPECT_FALSE(QFileInfo::exists(storage::pendingTextPath(lib, id)));
}

TEST_F(NoteDeletionTest, TitleEditIsEndedFirst)
{
    newLibrary();
    TreeNode* a = newNote("a");
    saveLibrary();
    selectOnly(window->notes, {a});
    ASSERT_TRUE(window->notes->editNode(a));
    answers = {{Answer::Yes}};
    // Deletion ends the open title edit first, then asks once and empties the tree.
    EXPECT_TRUE(NoteDeletion::DeleteSelectedNotes(2, window->notes));
    EXPECT_FALSE(window->notes->isEditing());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.contains("]:1\r\ra\r\n"));
    EXPECT_TRUE(window->notes->store().isEmpty());
}

TEST_F(NoteDeletionTest, IdsThatAreNotIdsReachNoPath)
{
    newLibrary();
    TreeNode* bad = newNote("bad");
    const QString outside = folder.file("victim.KUU");
    ASSERT_TRUE(writeAll(outside, "keep me"));
    // An id that climbs out of the data folders must not make deletion touch the file outside.
    rec(bad).ID = "../../victim";
    selectOnly(window->notes, {bad});
    answers = {{Answer::Yes}};
    EXPECT_TRUE(NoteDeletion::DeleteSelectedNotes(2, window->notes));
    EXPECT_EQ(readAll(outside), "keep me");
    EXPECT_TRUE(window->notes->store().isEmpty());
    // The node is still removed, and no file appears in the backup folder.
    EXPECT_TRUE(QDir(paths().backupDir).entryList(QDir::Files).isEmpty());
}

// A library of many notes goes with the busy cursor while the window keeps handling its events, and
// every note's marker is there when the deletion ends.
TEST_F(NoteDeletionTest, DeletingManyNotesKeepsTheWindowPaintingUnderTheBusyCursor)
{
    const QString lib = newLibrary();
    constexpr int kNotes = 1500;
    platform::NodeStore& store = window->notes->store();
    store.beginUpdate();
    QStringList ids;
    for (int i = 0; i < kNotes; ++i) {
        trees::NoteNodeData& r = rec(store.addChild(nullptr));
        // Each id is 13 fixed digits and a 5-digit index, and doubles as the caption.
        r.ID = QStringLiteral("5000000000000%1").arg(i, 5, 10, QChar('0'));
        r.XID = lib;
        r.Cap = r.ID;
        r.LX = 1;
        ids << r.ID;
    }
    store.endUpdate();
    // A zero-interval timer runs once for each round of the event loop; rounds while the wait
    // cursor is set are counted.
    int busyRounds = 0; // rounds of the event loop under the busy cursor (the question's own are not)
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        busyRounds += cursor && cursor->shape() == Qt::WaitCursor;
    });
    tick.start(0);
    answers = {{Answer::Yes}};
    editor::setProgramClosing(true); // no merge pass takes the markers away meanwhile
    EXPECT_TRUE(NoteDeletion::DeleteSelectedNotes(1, window->notes));
    editor::setProgramClosing(false);
    tick.stop();
    // More than one busy round shows that the deletion lets the event loop run while it works.
    EXPECT_GT(busyRounds, 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(store.totalCount(), 0);
    for (const QString& id : ids) {
        const QFileInfo marker(storage::pendingTextPath(lib, id));
        // ASSERT stops at the first note whose marker is missing or not empty.
        ASSERT_TRUE(marker.exists() && marker.size() == 0) << id.toStdString();
    }
}
