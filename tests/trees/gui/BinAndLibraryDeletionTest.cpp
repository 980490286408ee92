// The recycle bin where libraries and notes go for good: a library's deletion takes the bin entries of its
// notes along, the start drops entries whose note a killed run deleted, and a restore of such an entry
// says so.
#include "TreesMainWindow.h"

#include "storage/CatalogueFile.h"
#include "storage/StoragePaths.h"
#include "trees/BinSettling.h"
#include "trees/NoteChecks.h"
#include "trees/StartRecord.h"
#include "trees/TreeFile.h"
#include "trees/gui/FixedTrees.h"
#include "trees/gui/LibraryCommands.h"
#include "trees/gui/RecycleBin.h"

using namespace qytest;
using platform::TreeNode;
using trees::RecycleBin;

namespace {

QStringList titlesOf(const platform::NodeStore& store)
{
    QStringList t;
    for (TreeNode* n : store.nodes())
        t << trees::nodeRecord(n).Cap;
    return t;
}

} // namespace

class BinAndLibraryDeletionTest : public TreesFixture {
protected:
    void moveToBin(std::initializer_list<TreeNode*> nodes)
    {
        selectOnly(window->notes, nodes);
        RecycleBin::BJdelReClick(nullptr);
    }
    QStringList savedBin() const
    {
        platform::NodeStore bin;
        trees::LoadTreeFile(bin, paths().recycleBinFile, false);
        return titlesOf(bin);
    }
    QStringList binTitles() const { return titlesOf(window->bin->store()); }
    // Deletes the open library, answering both questions.
    void deleteOpenLibrary()
    {
        answers = {{Answer::Yes}, {Answer::Yes}};
        trees::LibraryCommands::KuDelClick(nullptr);
    }
};

TEST_F(BinAndLibraryDeletionTest, DeletingALibraryTakesTheBinEntriesOfItsNotesAlong)
{
    newLibrary();
    TreeNode* other = newNote("other");
    moveToBin({other});
    const QString doomed = newLibrary();
    TreeNode* p = newNote("p");
    newNote("c", p);
    newNote("kept in the library");
    moveToBin({p});
    ASSERT_EQ(binTitles(), (QStringList{"other", "p", "c"}));

    editor::setProgramClosing(true); // no merge pass meanwhile
    deleteOpenLibrary();
    editor::setProgramClosing(false);
    EXPECT_FALSE(QFileInfo::exists(storage::libraryTreePath(doomed)));
    EXPECT_EQ(binTitles(), QStringList{"other"});
    EXPECT_EQ(savedBin(), QStringList{"other"});
}

TEST_F(BinAndLibraryDeletionTest, ALibraryDeletionThatFailsAfterTheCatalogueLeavesTheBinAndEveryFileAsTheyWere)
{
    const QString doomed = newLibrary();
    TreeNode* n = newNote("n");
    newNote("m");
    moveToBin({n});
    // The text archive cannot be deleted: the last step fails, after the catalogue and the bin were written.
    const QString textArchive = storage::textArchivePath(doomed);
    QDir().mkpath(textArchive + "/inside");
    const auto before = snapshot();

    EXPECT_THROW(deleteOpenLibrary(), storage::StorageError);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(binTitles(), QStringList{"n"});
    EXPECT_EQ(openLibrary(), doomed);
    EXPECT_EQ(topTitles(window->notes), (QStringList{"n", "m"}));
    EXPECT_FALSE(nodeOf(window->notes, "n")->isVisible());
}

TEST_F(BinAndLibraryDeletionTest, RestoringEntriesOfLibrariesABAEndsOnA)
{
    const QString a = newLibrary();
    TreeNode* a1 = newNote("a1");
    newNote("a2");
    moveToBin({a1});
    const QString b = newLibrary();
    TreeNode* b1 = newNote("b1");
    moveToBin({b1});
    trees::LibraryCommands::clickLibraryItem(libraryItems().at(0));
    moveToBin({nodeOf(window->notes, "a2")});
    newLibrary(); // a third library is open
    ASSERT_EQ(topTitles(window->bin), (QStringList{"a1", "b1", "a2"}));
    selectOnly(window->bin, {window->bin->store().topLevel(0), window->bin->store().topLevel(1),
                             window->bin->store().topLevel(2)});
    RecycleBin::HuiFu1Click(nullptr);
    EXPECT_EQ(openLibrary(), a);
    EXPECT_EQ(window->pages->currentIndex(), 0);
    EXPECT_TRUE(window->bin->store().isEmpty());
    for (const QString& lib : {a, b}) {
        platform::NodeStore saved;
        trees::LoadTreeFile(saved, storage::libraryTreePath(lib), true);
        for (TreeNode* n : saved.nodes()) {
            EXPECT_TRUE(n->isVisible());
            EXPECT_EQ(rec(n).LX, 1);
        }
    }
}

TEST_F(BinAndLibraryDeletionTest, RestoringAnEntryWhoseNoteIsGoneSaysSoAndNamesIt)
{
    newLibrary();
    TreeNode* n = newNote("gone note");
    TreeNode* m = newNote("live note");
    moveToBin({n, m});
    window->notes->store().deleteNode(n); // the note is gone from its library
    saveLibrary();
    selectOnly(window->bin, {window->bin->store().topLevel(0), window->bin->store().topLevel(1)});
    RecycleBin::HuiFu1Click(nullptr);
    EXPECT_TRUE(m->isVisible());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.contains(QString::fromUtf8("已不在它的笔记库中"))) << asked[0].text.toStdString();
    EXPECT_TRUE(asked[0].text.contains("gone note"));
    EXPECT_FALSE(asked[0].text.contains("live note"));
    EXPECT_EQ(binTitles(), QStringList{"gone note"});
}

// The bin entries a killed run left: what the start drops, and what it leaves because nothing shows the note
// is gone.
TEST_F(BinAndLibraryDeletionTest, TheStartDropsTheEntriesOfNotesThatAreGoneAndOnlyThose)
{
    const QString checked = newLibrary();
    TreeNode* deleted = newNote("deleted, with its check");
    TreeNode* named = newNote("named, with a check");
    newNote("below the deleted one", deleted);
    const QString deletedId = rec(deleted).ID;
    const QString namedId = rec(named).ID;
    moveToBin({deleted, named});
    const QString quiet = newLibrary();
    moveToBin({newNote("gone without a check")});
    const QString removed = newLibrary();
    const QString removedNote = rec(newNote("of a library whose deletion committed")).ID;
    moveToBin({nodeOf(window->notes, "of a library whose deletion committed")});
    const QString lost = newLibrary();
    const QString lostNote = rec(newNote("of a library a lost catalogue held")).ID;
    moveToBin({nodeOf(window->notes, "of a library a lost catalogue held")});
    const QString missing = newLibrary();
    const QString missingNote = rec(newNote("its tree file missing")).ID;
    moveToBin({nodeOf(window->notes, "its tree file missing")});
    const QString emptied = newLibrary();
    const QString emptiedNote = rec(newNote("its tree file empty")).ID;
    moveToBin({nodeOf(window->notes, "its tree file empty")});
    ASSERT_EQ(binTitles().size(), 8);

    // A bin deletion killed after the library's save: its checks stay, the tree no longer names the note
    // (its child lives on, as one that another command took out of the bin would).
    trees::NoteChecks::write(checked, deletedId);
    trees::NoteChecks::write(checked, namedId);
    platform::NodeStore tree;
    trees::LoadTreeFile(tree, storage::libraryTreePath(checked), false);
    for (TreeNode* t : tree.nodes())
        if (trees::nodeRecord(t).ID == deletedId) {
            tree.moveNode(t->firstChild(), t, platform::AttachMode::Before);
            tree.deleteNode(t);
            break;
        }
    trees::SaveTreeFile(tree, storage::libraryTreePath(checked));
    // A library whose tree lost a note with no check left: nothing tells that the note is gone for good.
    trees::LoadTreeFile(tree, storage::libraryTreePath(quiet), false);
    tree.clear();
    trees::SaveTreeFile(tree, storage::libraryTreePath(quiet));
    // A library deletion killed after the catalogue: its checks stay, the deletion's own among them. A
    // library that the catalogue lost holds a check of a killed command; so do two whose tree file is
    // missing or empty.
    storage::Catalogue catalogue = *storage::CatalogueFile::load(paths().catalogueFile);
    catalogue.removeLibrary(removed);
    catalogue.removeLibrary(lost);
    storage::CatalogueFile::save(paths().catalogueFile, catalogue);
    trees::NoteChecks::write(removed, removedNote);
    trees::NoteChecks::writeLibraryDeletion(removed);
    trees::NoteChecks::write(lost, lostNote);
    trees::NoteChecks::write(missing, missingNote);
    ASSERT_TRUE(QFile::remove(storage::libraryTreePath(missing)));
    trees::NoteChecks::write(emptied, emptiedNote);
    ASSERT_TRUE(writeAll(storage::libraryTreePath(emptied), ""));

    // An unreadable catalogue judges no library gone.
    const QByteArray catalogueBytes = readAll(paths().catalogueFile);
    ASSERT_TRUE(writeAll(paths().catalogueFile, "damaged"));
    EXPECT_EQ(trees::FixedTrees::SettleRecycleBin(trees::StartRecord::read()), "");
    EXPECT_EQ(binTitles().size(), 7);
    EXPECT_TRUE(binTitles().contains("of a library whose deletion committed"));
    ASSERT_TRUE(writeAll(paths().catalogueFile, catalogueBytes));

    EXPECT_EQ(trees::FixedTrees::SettleRecycleBin(trees::StartRecord::read()), "");
    const QStringList left{"below the deleted one", "named, with a check", "gone without a check",
                           "of a library a lost catalogue held", "its tree file missing", "its tree file empty"};
    EXPECT_EQ(binTitles(), left);
    EXPECT_EQ(savedBin(), left);
    // Nothing more to drop: the file is not written again.
    const QByteArray binFile = readAll(paths().recycleBinFile);
    EXPECT_EQ(trees::SettleRecycleBin(window->bin->store(), paths().recycleBinFile, trees::StartRecord::read()), 0);
    EXPECT_EQ(readAll(paths().recycleBinFile), binFile);
}

// What an empty library's deletion killed between the catalogue and its tree file leaves: the next start
// removes that file by the deletion's check, and no other; an empty library that a lost catalogue no
// longer holds keeps its file.
TEST_F(BinAndLibraryDeletionTest, TheStartRemovesTheTreeFileOfAnEmptyLibraryWhoseDeletionCommitted)
{
    const QString kept = newLibrary();
    saveLibrary(); // an empty library's tree file, catalogued
    const QString notePage = storage::noteArchivePath(rec(newNote("a note")).ID);
    saveLibrary();
    ASSERT_TRUE(QFileInfo::exists(notePage));
    const QString deleted = newLibrary();
    saveLibrary();
    const QString lost = newLibrary();
    saveLibrary();
    for (const QString& fixed : {paths().recycleBinFile, paths().tagTreeFile, paths().favouritesFile})
        trees::SaveTreeFile(platform::NodeStore(), fixed); // trees without nodes, named by no catalogue
    storage::Catalogue catalogue = *storage::CatalogueFile::load(paths().catalogueFile);
    catalogue.removeLibrary(deleted);
    catalogue.removeLibrary(lost);
    storage::CatalogueFile::save(paths().catalogueFile, catalogue);
    trees::NoteChecks::writeLibraryDeletion(deleted);
    const QString deletedTree = storage::libraryTreePath(deleted);

    // Nothing when the catalogue cannot be read, or is missing.
    const QByteArray catalogueBytes = readAll(paths().catalogueFile);
    for (const QByteArray& bad : {QByteArray("damaged"), QByteArray()}) {
        ASSERT_TRUE(bad.isEmpty() ? QFile::remove(paths().catalogueFile) : writeAll(paths().catalogueFile, bad));
        trees::NoteChecks::settleLeftOver(trees::StartRecord::read());
        EXPECT_TRUE(QFileInfo::exists(deletedTree));
        EXPECT_TRUE(QFileInfo::exists(trees::NoteChecks::libraryDeletionPath(deleted)));
    }
    ASSERT_TRUE(writeAll(paths().catalogueFile, catalogueBytes));

    const auto before = snapshot();
    trees::NoteChecks::settleLeftOver(trees::StartRecord::read());
    auto expected = before;
    expected.remove(deletedTree);
    expected.remove(trees::NoteChecks::libraryDeletionPath(deleted));
    EXPECT_EQ(snapshot(), expected);
    EXPECT_TRUE(QFileInfo::exists(storage::libraryTreePath(kept)));
    EXPECT_TRUE(QFileInfo::exists(storage::libraryTreePath(lost)));
}

// The start drops an entry of a gone note but cannot save the bin: the message says what could not be
// saved and that nothing was lost, with the fault.
TEST_F(BinAndLibraryDeletionTest, ABinTheStartCannotSaveIsSaidWithNothingLost)
{
    const QString lib = newLibrary();
    TreeNode* n = newNote("deleted");
    const QString id = rec(n).ID;
    moveToBin({n});
    window->notes->store().deleteNode(n);
    saveLibrary();
    trees::NoteChecks::write(lib, id); // a bin deletion killed after the library's save
    const trees::StartRecord start = trees::StartRecord::read();
    ASSERT_TRUE(QFile::remove(paths().recycleBinFile));
    ASSERT_TRUE(QDir().mkpath(paths().recycleBinFile + "/inside")); // no file can take its place
    const QString problem = trees::FixedTrees::SettleRecycleBin(start);
    EXPECT_TRUE(problem.contains(QString::fromUtf8("回收站"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QString::fromUtf8("没有丢失任何内容"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QDir::toNativeSeparators(paths().recycleBinFile))) << problem.toStdString();
    QDir(paths().recycleBinFile).removeRecursively();
}
