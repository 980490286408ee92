// Moving notes to the recycle bin, restoring them and deleting them for good from there.
#include "TreesMainWindow.h"

#include "editor/document/BrowserDocument.h"
#include "storage/NoteArchive.h"
#include "storage/PendingTextFile.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"
#include "storage/StoragePaths.h"
#include "trees/TreeFile.h"
#include "trees/gui/LibraryCommands.h"
#include "trees/gui/NoteDeletion.h"
#include "trees/gui/NoteOpener.h"
#include "trees/gui/RecycleBin.h"

using namespace qytest;
using platform::TreeNode;
using trees::RecycleBin;
using trees::NoteOpener;

class RecycleBinTest : public TreesFixture {
protected:
    void moveToBin(std::initializer_list<TreeNode*> nodes)
    {
        selectOnly(window->notes, nodes);
        RecycleBin::BJdelReClick(nullptr);
    }
    void restore(std::initializer_list<TreeNode*> entries)
    {
        selectOnly(window->bin, entries);
        RecycleBin::HuiFu1Click(nullptr);
    }
    TreeNode* entry(const QString& title) { return nodeOf(window->bin, title); }
    static QStringList topTitles_(platform::NodeStore& s)
    {
        QStringList t;
        for (int i = 0; i < s.topLevelCount(); ++i)
            t << cap(s.topLevel(i));
        return t;
    }
    platform::NodeStore& binStore() { return window->bin->store(); }
};

TEST_F(RecycleBinTest, MovingABranchKeepsItsShapeInTheBin)
{
    const QString lib = newLibrary();
    TreeNode* p = newNote("P");
    TreeNode* c1 = newNote("C1", p);
    TreeNode* c2 = newNote("C2", p);
    TreeNode* other = newNote("O");
    saveLibrary();
    moveToBin({p});
    for (TreeNode* n : {p, c1, c2}) {
        EXPECT_FALSE(n->isVisible());
        EXPECT_EQ(rec(n).LX, 100);
    }
    EXPECT_TRUE(other->isVisible());
    ASSERT_EQ(binStore().topLevelCount(), 1);
    TreeNode* ep = binStore().topLevel(0);
    EXPECT_EQ(rec(ep).XID, lib);
    EXPECT_EQ(rec(ep).LX, 100);
    ASSERT_EQ(ep->childCount(), 2);
    EXPECT_EQ(cap(ep->child(0)), "C1");
    EXPECT_EQ(rec(ep->child(1)).XID, lib + "[!|3~" + rec(p).ID);
    EXPECT_EQ(rec(ep).ModifyTime.size(), 19);
    EXPECT_EQ(rec(ep).ModifyTime, rec(ep).CreateTime);

    // Both files: the bin holds the entries, the library keeps the hidden nodes.
    platform::NodeStore savedBin;
    trees::LoadTreeFile(savedBin, paths().recycleBinFile, false);
    EXPECT_EQ(savedBin.totalCount(), 3);
    platform::NodeStore savedLib;
    trees::LoadTreeFile(savedLib, storage::libraryTreePath(lib), true);
    EXPECT_FALSE(savedLib.topLevel(0)->isVisible());
    EXPECT_EQ(rec(savedLib.topLevel(0)).LX, 100);
}

TEST_F(RecycleBinTest, ChildMovedAloneGoesToTheTopAndKeepsItsOneEntryWhenItsParentFollows)
{
    const QString lib = newLibrary();
    TreeNode* p = newNote("P");
    TreeNode* c = newNote("C", p);
    moveToBin({c});
    EXPECT_EQ(rec(binStore().topLevel(0)).XID, lib);
    moveToBin({p});
    EXPECT_EQ(binStore().totalCount(), 2); // C once
    EXPECT_EQ(topTitles(window->bin), (QStringList{"C", "P"}));
}

TEST_F(RecycleBinTest, ModifiedWindowIsSavedBeforeItCloses)
{
    newLibrary();
    TreeNode* n = newNote("n");
    NoteOpener::OpenNoteWindow(window->notes, n);
    TTXT1* w = windowOf(rec(n).ID);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(editor::LoadHtmlIntoBrowser(w->Browser, "<HTML><BODY>edited text</BODY></HTML>"));
    w->IsModified = true;
    moveToBin({n});
    EXPECT_EQ(windowOf(rec(n).ID), nullptr);
    const storage::NoteArchive::Page page = storage::NoteArchive::load(storage::noteArchivePath(rec(n).ID), rec(n).ID);
    EXPECT_TRUE(page.html.contains("edited text"));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(RecycleBinTest, RestoringAChildEntryRestoresItsWholeBranch)
{
    const QString lib = newLibrary();
    TreeNode* p = newNote("P");
    TreeNode* c = newNote("C", p);
    moveToBin({p});
    restore({entry("C")});
    EXPECT_TRUE(binStore().isEmpty());
    for (TreeNode* n : {p, c}) {
        EXPECT_TRUE(n->isVisible());
        EXPECT_EQ(rec(n).LX, 1);
        EXPECT_EQ(rec(n).XID, lib);
    }
    platform::NodeStore savedBin;
    trees::LoadTreeFile(savedBin, paths().recycleBinFile, false);
    EXPECT_TRUE(savedBin.isEmpty());
}

TEST_F(RecycleBinTest, RestoringUnderAParentStillInTheBinRestoresTheParentAndEveryEntry)
{
    newLibrary();
    TreeNode* p = newNote("P");
    TreeNode* c = newNote("C", p);
    TreeNode* k = newNote("K", p);
    moveToBin({c});
    moveToBin({p}); // bin: C, P(C, K)
    restore({binStore().topLevel(0)}); // the lone C
    EXPECT_TRUE(c->isVisible());
    EXPECT_TRUE(p->isVisible()); // its hidden parent came back with it
    EXPECT_EQ(rec(p).LX, 1);
    EXPECT_FALSE(k->isVisible()); // K stays in the bin
    EXPECT_EQ(rec(k).LX, 100);
    // No entry of C or P is left; K's entry is.
    EXPECT_EQ(binStore().totalCount(), 1);
    EXPECT_EQ(topTitles(window->bin), QStringList{"K"});
}

TEST_F(RecycleBinTest, RestoreSwitchesLibrariesAsTheEntriesGo)
{
    const QString a = newLibrary();
    TreeNode* na = newNote("na");
    moveToBin({na});
    const QString b = newLibrary();
    TreeNode* nb = newNote("nb");
    moveToBin({nb});
    newLibrary(); // a third library is open
    selectOnly(window->bin, {binStore().topLevel(0), binStore().topLevel(1)});
    RecycleBin::HuiFu1Click(nullptr);
    EXPECT_EQ(openLibrary(), b);
    EXPECT_EQ(window->pages->currentIndex(), 0);
    for (const QString& lib : {a, b}) {
        platform::NodeStore saved;
        trees::LoadTreeFile(saved, storage::libraryTreePath(lib), true);
        ASSERT_EQ(saved.topLevelCount(), 1);
        EXPECT_TRUE(saved.topLevel(0)->isVisible());
        EXPECT_EQ(rec(saved.topLevel(0)).LX, 1);
    }
}

TEST_F(RecycleBinTest, EntryWhoseNoteIsGoneChangesNothingAndStays)
{
    const QString lib = newLibrary();
    TreeNode* n = newNote("n");
    moveToBin({n});
    window->notes->store().clear(); // the note is gone from its library
    saveLibrary();
    const QByteArray libFile = readAll(storage::libraryTreePath(lib));
    restore({entry("n")});
    EXPECT_EQ(readAll(storage::libraryTreePath(lib)), libFile);
    EXPECT_EQ(topTitles(window->bin), QStringList{"n"});
}

TEST_F(RecycleBinTest, LeftoverEntryOfARestoredNoteNeverDeletesTheLiveNote)
{
    const QString lib = newLibrary();
    TreeNode* p = newNote("P");
    TreeNode* c = newNote("C", p);
    saveLibrary();
    moveToBin({c});
    moveToBin({p}); // C keeps its one entry
    restore({entry("P"), entry("C")});
    EXPECT_TRUE(c->isVisible());
    EXPECT_TRUE(binStore().isEmpty());

    // Even a leftover made by other means only leaves the bin.
    TreeNode* stray = binStore().addChild(nullptr);
    rec(stray) = rec(c);
    rec(stray).LX = 100;
    const QString archive = storage::noteArchivePath(rec(c).ID);
    ASSERT_TRUE(QFileInfo::exists(archive));
    selectOnly(window->bin, {stray});
    answers = {{Answer::Yes}};
    RecycleBin::HuiDelClick(nullptr);
    EXPECT_TRUE(QFileInfo::exists(archive));
    EXPECT_FALSE(QFileInfo::exists(storage::pendingTextPath(lib, rec(c).ID)));
    EXPECT_EQ(nodeOf(window->notes, "C"), c);
    EXPECT_TRUE(binStore().isEmpty());
}

TEST_F(RecycleBinTest, DeletingFromTheBinAcrossLibrariesEndsOnTheLast)
{
    const QString a = newLibrary();
    TreeNode* na = newNote("na");
    newNote("keep");
    const QString naId = rec(na).ID;
    moveToBin({na});
    const QString b = newLibrary(); // the nodes of the first library are gone from memory now
    TreeNode* nb = newNote("nb");
    const QString nbId = rec(nb).ID;
    moveToBin({nb});
    selectOnly(window->bin, {binStore().topLevel(0), binStore().topLevel(1)});
    answers = {{Answer::Yes}};
    editor::setProgramClosing(true); // no merge pass takes the markers away meanwhile
    RecycleBin::HuiDelClick(nullptr);
    editor::setProgramClosing(false);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.contains("\r2\r\r")); // no library part for the bin
    EXPECT_FALSE(asked[0].text.contains("]:"));
    EXPECT_TRUE(binStore().isEmpty());
    const QString last = a < b ? b : a;
    EXPECT_EQ(openLibrary(), last);
    for (const auto& [lib, id] : {std::pair{a, naId}, std::pair{b, nbId}}) {
        EXPECT_FALSE(QFileInfo::exists(storage::noteArchivePath(id)));
        EXPECT_TRUE(QFileInfo::exists(storage::pendingTextPath(lib, id)));
        EXPECT_EQ(QFileInfo(storage::pendingTextPath(lib, id)).size(), 0);
        platform::NodeStore saved;
        trees::LoadTreeFile(saved, storage::libraryTreePath(lib), true);
        for (TreeNode* n : saved.nodes())
            EXPECT_NE(rec(n).ID, id);
    }
    platform::NodeStore savedA;
    trees::LoadTreeFile(savedA, storage::libraryTreePath(a), true);
    EXPECT_EQ(topTitles_(savedA), QStringList{"keep"});
}

// A note holds one bin entry at most, and its deletion for good leaves none: a move finds the entry a
// killed move left (the bin saved, the library not) and makes no second one; a deletion takes every entry
// of its notes, and of the notes below its hidden nodes, which leave the library with them. Its question
// counts and names those notes too, with their library open or not.
TEST_F(RecycleBinTest, ANoteHasOneEntryAndItsDeletionLeavesNone)
{
    auto binTitles = [this] {
        QStringList t;
        for (TreeNode* e : binStore().nodes())
            t << cap(e);
        return t;
    };
    const QString lib = newLibrary();
    TreeNode* n = newNote("N");
    TreeNode* p = newNote("P");
    TreeNode* c = newNote("C", p);
    const QString nId = rec(n).ID;
    const QString cId = rec(c).ID;
    saveLibrary();
    moveToBin({n});
    // The library as a killed move leaves it: the note shown, its entry in the bin.
    rec(n).LX = 1;
    window->notes->store().setVisible(n, true);
    saveLibrary();
    moveToBin({n});
    EXPECT_EQ(binTitles(), QStringList{"N"});
    EXPECT_FALSE(n->isVisible());

    // Two entries of one note all the same (as an older run could leave): deleting one deletes both.
    TreeNode* second = RecycleBin::CopyToRecycleBin(n);
    ASSERT_EQ(binTitles(), (QStringList{"N", "N"}));
    // C went to the bin first, so P's entry has no C below it.
    moveToBin({c});
    moveToBin({p});
    ASSERT_EQ(topTitles(window->bin), (QStringList{"N", "N", "C", "P"}));
    const QString question = storage::languageText(storage::lang::BJDelSel) + "\r3\r\rN\r\nP\r\nC\r\n";
    const QString other = newLibrary(); // the bin's notes are read from their library's file
    const auto before = snapshot();
    for (const QString& open : {other, lib}) {
        SCOPED_TRACE(open == lib ? "library open" : "another library open");
        if (open == lib)
            trees::LibraryCommands::clickLibraryItem(libraryItems().at(0));
        ASSERT_EQ(openLibrary(), open);
        selectOnly(window->bin, {second, entry("P")});
        asked.clear();
        answers = {{Answer::No}};
        RecycleBin::HuiDelClick(nullptr);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].text, question);
        EXPECT_EQ(snapshot(), before);
    }
    selectOnly(window->bin, {second, entry("P")});
    asked.clear();
    answers = {{Answer::Yes}};
    editor::setProgramClosing(true); // no merge pass takes the markers away meanwhile
    RecycleBin::HuiDelClick(nullptr);
    editor::setProgramClosing(false);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, question);
    EXPECT_TRUE(binStore().isEmpty()) << binTitles().join(',').toStdString();
    platform::NodeStore saved;
    trees::LoadTreeFile(saved, paths().recycleBinFile, false);
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_TRUE(window->notes->store().isEmpty());
    for (const QString& id : {nId, cId}) {
        EXPECT_FALSE(QFileInfo::exists(storage::noteArchivePath(id))) << id.toStdString();
        EXPECT_TRUE(QFileInfo::exists(storage::pendingTextPath(lib, id))) << id.toStdString();
    }
}
