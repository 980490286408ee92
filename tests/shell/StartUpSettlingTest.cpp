// What the start removes or sets aside on a folder a killed run or a lost catalogue left, through the real
// start (leftover temporaries, the bin's settling, the library menu, the first merge pass's settling): only
// what the folder shows to be gone by what the start read before it wrote.
#include "ShellFixture.h"

#include "shell/MainWindowUi.h"
#include "shell/TZI2020Main.h"
#include "support/ProgramRun.h"

#include "platform/tree/VirtualTree.h"
#include "search/MThread.h"
#include "storage/CatalogueFile.h"
#include "storage/MainPaths.h"
#include "storage/StoragePaths.h"
#include "trees/NodeRecord.h"
#include "trees/NoteChecks.h"
#include "trees/TreeFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <tuple>

namespace {

using shtest::ShellFixture;

const QString kLibrary = QStringLiteral("100000000000000001");
const QString kShown = QStringLiteral("300000000000000001");
const QString kBinned = QStringLiteral("300000000000000002");

class StartUpSettling : public ShellFixture {
protected:
    // A library holding a shown note and one in the bin, with their pages, the bin entry of the second,
    // and (catalogued) a catalogue naming the library; a check of a killed command on the shown note.
    void craft(bool catalogued)
    {
        storage::initMainPaths(folder.path());
        QDir().mkpath(storage::mainPaths().backupDir);
        platform::NodeStore tree;
        platform::NodeStore bin;
        for (const QString& id : {kShown, kBinned}) {
            platform::TreeNode* n = tree.addChild(nullptr);
            trees::NoteNodeData& r = trees::nodeRecord(n);
            r.Cap = id == kShown ? QStringLiteral("shown") : QStringLiteral("in the bin");
            r.ID = id;
            r.XID = kLibrary;
            r.LX = id == kShown ? 1 : 100;
            if (id == kBinned) {
                tree.setVisible(n, false);
                trees::nodeRecord(bin.addChild(nullptr)) = r;
            }
            writeFile(storage::noteArchivePath(id), "page");
        }
        trees::SaveTreeFile(tree, storage::libraryTreePath(kLibrary));
        trees::SaveTreeFile(bin, storage::mainPaths().recycleBinFile);
        QFile::remove(storage::mainPaths().catalogueFile);
        if (catalogued)
            catalogueWith({kLibrary});
        trees::NoteChecks::write(kLibrary, kShown);
    }
    static void catalogueWith(const QStringList& libraries)
    {
        storage::Catalogue catalogue = storage::Catalogue::empty();
        for (const QString& id : libraries)
            catalogue.addLibrary(id, id);
        storage::CatalogueFile::save(storage::mainPaths().catalogueFile, catalogue);
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Starts the main window and waits for the first merge pass, which settles the checks.
    TZI2020Main& start()
    {
        window.reset();
        const int passes = search::MThreadPassCount();
        TZI2020Main& w = open();
        EXPECT_TRUE(qytest::waitFor([&] { return search::MThreadPassCount() > passes && !search::MThreadBusy(); }, 20000));
        return w;
    }
    QStringList binIds() const
    {
        QStringList ids;
        for (platform::TreeNode* e : window->ui().TreeHuiShouZhan->store().nodes())
            ids << trees::nodeRecord(e).ID;
        return ids;
    }
    static QStringList savedBinIds()
    {
        platform::NodeStore bin;
        trees::LoadTreeFile(bin, storage::mainPaths().recycleBinFile, false);
        QStringList ids;
        for (platform::TreeNode* e : bin.nodes())
            ids << trees::nodeRecord(e).ID;
        return ids;
    }
    static QStringList checksLeft()
    {
        return QDir(storage::mainPaths().backupDir).entryList({QStringLiteral("*.check")}, QDir::Files);
    }
};

// A start without a catalogue makes a new one with a new first library before the first pass; neither it
// nor the next start, which reads that catalogue, takes the older library for deleted, also when the
// library's deletion was killed before the catalogue's save (its checks then wait). Put back in the
// catalogue, the library has its notes, the binned one with its entry, and the checks are settled.
TEST_F(StartUpSettling, ALostCatalogueSetsNoLibraryAside)
{
    for (const bool deletion : {false, true}) {
        SCOPED_TRACE(deletion ? "library deletion killed before the catalogue's save" : "no deletion");
        craft(false);
        QStringList waiting; // the checks a lost catalogue leaves undecided
        if (deletion) {
            trees::NoteChecks::write(kLibrary, kBinned);
            trees::NoteChecks::writeLibraryDeletion(kLibrary);
            for (const QString& check : {trees::NoteChecks::libraryDeletionPath(kLibrary),
                                         trees::NoteChecks::path(kLibrary, kBinned),
                                         trees::NoteChecks::path(kLibrary, kShown)})
                waiting << QFileInfo(check).fileName();
            waiting.sort();
        }
        const QByteArray tree = readFile(storage::libraryTreePath(kLibrary));
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            trees::NoteChecks::write(kLibrary, kShown); // a killed command's check, left at each run
            start();
            EXPECT_EQ(errors.join(u'\n').toStdString(), "");
            const std::optional<storage::Catalogue> made =
                storage::CatalogueFile::load(storage::mainPaths().catalogueFile);
            ASSERT_TRUE(made);
            EXPECT_LT(made->find(kLibrary), 0);
            EXPECT_EQ(readFile(storage::libraryTreePath(kLibrary)), tree);
            for (const QString& id : {kShown, kBinned})
                EXPECT_TRUE(QFileInfo::exists(storage::noteArchivePath(id))) << id.toStdString();
            EXPECT_EQ(binIds(), QStringList{kBinned});
            EXPECT_EQ(savedBinIds(), QStringList{kBinned});
            EXPECT_EQ(checksLeft(), waiting);
            if (deletion) { // marked by the start that made the catalogue
                EXPECT_EQ(readFile(trees::NoteChecks::libraryDeletionPath(kLibrary)), "catalogue made anew\r\n");
            }
        }
        if (!deletion)
            continue;
        storage::Catalogue back = *storage::CatalogueFile::load(storage::mainPaths().catalogueFile);
        back.addLibrary(kLibrary, kLibrary);
        storage::CatalogueFile::save(storage::mainPaths().catalogueFile, back);
        start();
        EXPECT_EQ(readFile(storage::libraryTreePath(kLibrary)), tree);
        for (const QString& id : {kShown, kBinned})
            EXPECT_TRUE(QFileInfo::exists(storage::noteArchivePath(id))) << id.toStdString();
        EXPECT_EQ(savedBinIds(), QStringList{kBinned});
        EXPECT_EQ(checksLeft(), QStringList());
    }
}

// A tree file missing or empty at start, in a library with a killed command's check, tells nothing of its
// notes: their bin entries stay, and so do the checked note's page and check, for a later start.
TEST_F(StartUpSettling, AMissingOrEmptyTreeFileKeepsTheBinEntriesOfItsLibrary)
{
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "empty");
        craft(true);
        if (missing)
            ASSERT_TRUE(QFile::remove(storage::libraryTreePath(kLibrary)));
        else
            writeFile(storage::libraryTreePath(kLibrary), "");
        start();
        EXPECT_EQ(binIds(), QStringList{kBinned});
        EXPECT_EQ(savedBinIds(), QStringList{kBinned});
        EXPECT_TRUE(QFileInfo::exists(storage::noteArchivePath(kShown)));
        EXPECT_EQ(checksLeft(), QStringList{QFileInfo(trees::NoteChecks::path(kLibrary, kShown)).fileName()});
    }
}

// A library deletion killed after the catalogue let the library go leaves the deletion's check with its
// notes' checks: the start drops the entries, and the first pass deletes the library's files and its
// notes' pages. The same folder without the deletion's check (a catalogue that merely lost the library)
// keeps all of it.
TEST_F(StartUpSettling, OnlyACommittedLibraryDeletionTakesTheLibraryAway)
{
    const QString other = QStringLiteral("100000000000000002");
    for (const bool committed : {true, false}) {
        SCOPED_TRACE(committed ? "committed" : "no deletion check");
        craft(false);
        catalogueWith({other});
        trees::NoteChecks::write(kLibrary, kBinned);
        if (committed)
            trees::NoteChecks::writeLibraryDeletion(kLibrary);
        start();
        EXPECT_EQ(binIds(), committed ? QStringList() : QStringList{kBinned});
        EXPECT_EQ(savedBinIds(), committed ? QStringList() : QStringList{kBinned});
        EXPECT_EQ(QFileInfo::exists(storage::libraryTreePath(kLibrary)), !committed);
        for (const QString& id : {kShown, kBinned})
            EXPECT_EQ(QFileInfo::exists(storage::noteArchivePath(id)), !committed) << id.toStdString();
        EXPECT_EQ(checksLeft(), QStringList());
    }
}

// A deletion for good through the real window's commands, on a library whose parent note P (kShown) has a
// child C (kBinned) that went to the bin first: from the notes tree with P shown, or from the bin with P
// moved there after C. Its question counts and names C as well as P; after it, and after the next start,
// neither note has a page, a bin entry or a check left, and the library's tree file names neither.
TEST_F(StartUpSettling, ADeletionForGoodTakesWhatItsQuestionNamedAndLeavesNoBinEntry)
{
    for (const bool fromBin : {false, true}) {
        SCOPED_TRACE(fromBin ? "from the bin" : "from the notes tree");
        storage::initMainPaths(folder.path());
        QDir().mkpath(storage::mainPaths().backupDir);
        platform::NodeStore tree;
        platform::NodeStore bin;
        platform::TreeNode* p = tree.addChild(nullptr);
        platform::TreeNode* c = tree.addChild(p);
        for (const auto& [n, id, title] : {std::tuple{p, kShown, "P"}, std::tuple{c, kBinned, "C"}}) {
            trees::NoteNodeData& r = trees::nodeRecord(n);
            r.Cap = QString::fromLatin1(title);
            r.ID = id;
            r.XID = kLibrary;
            r.LX = n == c || fromBin ? 100 : 1;
            tree.setVisible(n, r.LX != 100);
            writeFile(storage::noteArchivePath(id), "page");
        }
        trees::nodeRecord(bin.addChild(nullptr)) = trees::nodeRecord(c); // C went first: its entry stands alone
        if (fromBin)
            trees::nodeRecord(bin.addChild(nullptr)) = trees::nodeRecord(p);
        trees::SaveTreeFile(tree, storage::libraryTreePath(kLibrary));
        trees::SaveTreeFile(bin, storage::mainPaths().recycleBinFile);
        catalogueWith({kLibrary});

        TZI2020Main& w = start();
        platform::VirtualTree* from = fromBin ? w.ui().TreeHuiShouZhan : w.ui().TreeBJ;
        platform::TreeNode* selected = nullptr;
        for (platform::TreeNode* n : from->store().nodes())
            if (trees::nodeRecord(n).ID == kShown)
                selected = n;
        ASSERT_NE(selected, nullptr);
        from->store().clearSelection();
        from->store().setSelected(selected, true);
        boxes.clear();
        yesNo = {true};
        window->findChild<QAction*>(fromBin ? "HuiDel" : "BJdel")->trigger();
        ASSERT_EQ(boxes.size(), 1) << (errors.isEmpty() ? "" : errors.last().toStdString());
        EXPECT_TRUE(boxes[0].text.endsWith(QString(fromBin ? "\r" : "]:") + "2\r\rP\r\nC\r\n")) << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].text.contains(QStringLiteral("]:")), !fromBin);
        EXPECT_EQ(errors, QStringList());
        EXPECT_EQ(binIds(), QStringList());
        EXPECT_EQ(savedBinIds(), QStringList());

        start();
        EXPECT_EQ(binIds(), QStringList());
        EXPECT_EQ(savedBinIds(), QStringList());
        for (const QString& id : {kShown, kBinned})
            EXPECT_FALSE(QFileInfo::exists(storage::noteArchivePath(id))) << id.toStdString();
        EXPECT_EQ(checksLeft(), QStringList());
        platform::NodeStore saved;
        trees::LoadTreeFile(saved, storage::libraryTreePath(kLibrary), false);
        EXPECT_TRUE(saved.isEmpty());
    }
}

} // namespace
