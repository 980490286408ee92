// Recycle-bin commands that visit several libraries, and deletions whose save fails: a command that
// reports failure leaves every library, the bin, the catalogue and every note's files as they were; one
// that succeeds saves each library once and leaves each note at most one bin entry.
#include "TreesMainWindow.h"

#include "storage/StoragePaths.h"
#include "trees/NodePayload.h"
#include "trees/NoteIds.h"
#include "trees/TreeFile.h"
#include "trees/TreeTexts.h"
#include "trees/gui/RecycleBin.h"

using namespace qytest;
using platform::TreeNode;

class BinCommandsAllOrNoneTest : public TreesFixture {
protected:
    // The note's library and id, once it is in the bin.
    struct Binned {
        QString library;
        QString note;
    };
    Binned binnedNote(const QString& title)
    {
        Binned b;
        b.library = newLibrary();
        TreeNode* n = newNote(title);
        newNote(title + "-stays");
        saveLibrary();
        b.note = rec(n).ID;
        selectOnly(window->notes, {n});
        trees::RecycleBin::BJdelReClick(nullptr);
        return b;
    }
    QStringList binTitles() const
    {
        QStringList t;
        for (TreeNode* e : window->bin->store().nodes())
            t << cap(e);
        return t;
    }
    QStringList notesState() const
    {
        QStringList s;
        for (TreeNode* n : window->notes->store().nodes())
            s << QString("%1:%2:%3").arg(cap(n)).arg(rec(n).LX).arg(n->isVisible() ? "shown" : "hidden");
        return s;
    }
    // The notes of a library as its file holds them: title and kind.
    QStringList libraryFile(const QString& library) const
    {
        platform::NodeStore saved;
        trees::LoadTreeFile(saved, storage::libraryTreePath(library), false);
        QStringList s;
        for (TreeNode* n : saved.nodes())
            s << QString("%1:%2").arg(cap(n)).arg(rec(n).LX);
        return s;
    }
    int entriesOf(const QString& noteId) const
    {
        int count = 0;
        for (TreeNode* e : window->bin->store().nodes())
            count += trees::noteIdOf(rec(e).ID) == noteId;
        return count;
    }
};

TEST_F(BinCommandsAllOrNoneTest, ASecondLibraryThatCannotBeReadLeavesTheFirstAsItWas)
{
    enum Command { Restore, Delete };
    struct Case {
        const char* name;
        Command command;
        const trees::TreeTextKey& told;
    };
    const Case cases[] = {
        {"restore", Restore, trees::TreeText::BinRestoreFailed},
        {"delete for good", Delete, trees::TreeText::BinDeleteFailed},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = QString::number(++round);
        const Binned first = binnedNote(p + "first");
        const Binned second = binnedNote(p + "second");
        const QString open = newLibrary();
        newNote(p + "open");
        saveLibrary();
        // The second library's file is cut short: the switch to it fails after the first was visited.
        const QString damagedFile = storage::libraryTreePath(second.library);
        const QByteArray whole = readAll(damagedFile);
        ASSERT_TRUE(writeAll(damagedFile, whole.left(whole.size() - 12)));
        const auto filesBefore = snapshot();
        const QStringList binBefore = binTitles();
        const QStringList openBefore = notesState();

        selectOnly(window->bin, {nodeOf(window->bin, p + "first"), nodeOf(window->bin, p + "second")});
        asked.clear();
        if (c.command == Restore) {
            window->act("HuiFu1")->trigger();
        } else {
            answers = {{Answer::Yes}};
            window->act("HuiDel")->trigger();
        }
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.last().kind, storage::DialogKind::Info);
        EXPECT_TRUE(asked.last().text.startsWith(trees::treeText(c.told))) << asked.last().text.toStdString();
        EXPECT_EQ(snapshot(), filesBefore); // libraries, catalogue, bin, archives, pending texts
        EXPECT_EQ(binTitles(), binBefore);
        EXPECT_EQ(openLibrary(), open);
        EXPECT_EQ(notesState(), openBefore);

        // Once the second library reads again, the first note comes back from the bin.
        ASSERT_TRUE(writeAll(damagedFile, whole));
        selectOnly(window->bin, {nodeOf(window->bin, p + "first")});
        asked.clear();
        window->act("HuiFu1")->trigger();
        EXPECT_TRUE(asked.isEmpty());
        EXPECT_EQ(libraryFile(first.library), QStringList({p + "first:1", p + "first-stays:1"}));
        EXPECT_EQ(entriesOf(first.note), 0);
        EXPECT_EQ(entriesOf(second.note), 1);
    }
}

TEST_F(BinCommandsAllOrNoneTest, RestoringABranchSavesItsLibraryOnce)
{
    newLibrary();
    TreeNode* parent = newNote("parent");
    for (int i = 0; i < 20; ++i)
        newNote(QString("child%1").arg(i), parent);
    saveLibrary();
    selectOnly(window->notes, {parent});
    trees::RecycleBin::BJdelReClick(nullptr);
    ASSERT_EQ(window->bin->store().totalCount(), 21);

    // Counts how often the library's tree is written: the parent's payload is written once per save.
    platform::NodeStore& store = window->notes->store();
    const auto previous = store.onSaveNode;
    int saves = 0;
    store.onSaveNode = [&](const TreeNode* n, QByteArray& stream) {
        if (n == parent)
            ++saves;
        if (previous)
            previous(n, stream);
        else
            trees::writeNodePayload(*trees::findRecord(n), stream);
    };
    selectOnly(window->bin, {nodeOf(window->bin, "parent")});
    window->act("HuiFu1")->trigger();
    store.onSaveNode = previous;
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(window->bin->store().totalCount(), 0);
    EXPECT_TRUE(parent->isVisible());
}

TEST_F(BinCommandsAllOrNoneTest, EachNoteHasAtMostOneBinEntry)
{
    newLibrary();
    TreeNode* parent = newNote("parent");
    TreeNode* child = newNote("child", parent);
    TreeNode* grandchild = newNote("grandchild", child);
    saveLibrary();
    selectOnly(window->notes, {grandchild});
    trees::RecycleBin::BJdelReClick(nullptr);
    selectOnly(window->notes, {parent});
    trees::RecycleBin::BJdelReClick(nullptr);
    for (TreeNode* n : {parent, child, grandchild})
        EXPECT_EQ(entriesOf(rec(n).ID), 1) << cap(n).toStdString();
    // Restoring the parent's branch brings back what moved with it; the grandchild, moved on its own,
    // keeps its entry.
    selectOnly(window->bin, {nodeOf(window->bin, "parent")});
    window->act("HuiFu1")->trigger();
    EXPECT_EQ(rec(parent).LX, 1);
    EXPECT_EQ(rec(child).LX, 1);
    EXPECT_EQ(rec(grandchild).LX, 100);
    EXPECT_EQ(topTitles(window->bin), QStringList{"grandchild"});
}

TEST_F(BinCommandsAllOrNoneTest, ADeletionWhoseSaveFailsKeepsEveryNoteAndItsFiles)
{
    const QString lib = newLibrary();
    TreeNode* a = newNote("a", nullptr, "text a");
    newNote("b", a, "text b");
    newNote("c", nullptr, "text c");
    saveLibrary();
    const QString file = storage::libraryTreePath(lib);
    const QByteArray kept = readAll(file);
    // A folder in the tree file's place: no save can replace it.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    const auto filesBefore = snapshot();
    const QStringList before = notesState();
    selectOnly(window->notes, {a});
    answers = {{Answer::Yes}};
    asked.clear();
    window->act("BJdel")->trigger();
    QDir(file).removeRecursively();
    ASSERT_TRUE(writeAll(file, kept));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.last().kind, storage::DialogKind::Info);
    EXPECT_EQ(notesState(), before);
    auto after = snapshot();
    after.remove(file);
    auto expected = filesBefore;
    expected.remove(file);
    EXPECT_EQ(after, expected); // archives and pending texts, no marker
}
