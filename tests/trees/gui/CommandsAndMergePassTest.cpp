// Commands that add or delete notes while the real merge worker runs passes at their painting rounds: a
// note's text in the search data changes only once its command has stored its decision.
#include "TreesMainWindow.h"

#include "editor/NoteSaving.h"
#include "search/MThread.h"
#include "search/TextArchive.h"
#include "storage/CatalogueFile.h"
#include "storage/NoteBatch.h"
#include "storage/StoragePaths.h"
#include "trees/NoteChecks.h"
#include "trees/StartRecord.h"
#include "trees/TreeFile.h"
#include "trees/gui/ImportCommands.h"
#include "trees/gui/NoteOpener.h"

#include <QCursor>
#include <QGuiApplication>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <functional>
#include <utility>

#include <sys/resource.h>

using namespace qytest;
using platform::TreeNode;

class CommandsAndMergePassTest : public TreesFixture {
protected:
    // A folder in the file's place: no write can replace it.
    static void block(const QString& file)
    {
        QFile::remove(file);
        ASSERT_TRUE(QDir().mkpath(file));
    }
    static void unblock(const QString& file, const QByteArray& kept)
    {
        QDir(file).removeRecursively();
        ASSERT_TRUE(writeAll(file, kept));
    }

    static void runPass()
    {
        search::StartMThread();
        search::JoinMThread();
    }

    // The notes whose text the library's archive holds.
    QSet<QString> archived(const QString& lib) const
    {
        const search::TextArchiveLoad load = search::TextArchive::load(storage::textArchivePath(lib));
        QSet<QString> ids;
        for (const QString& line : load.archive.indexLines)
            ids.insert(line.section(u'|', 0, 0));
        return ids;
    }

    // Notes with texts, saved and merged.
    QStringList notesWithTexts(int count)
    {
        QStringList ids;
        storage::NoteBatch batch; // one sync for all
        for (int i = 0; i < count; ++i)
            ids << rec(storage::CreateNote(1, QString("n%1").arg(i), QString("text %1").arg(i), &batch)).ID;
        batch.sync();
        saveLibrary();
        runPass();
        return ids;
    }

    // Runs step at every round of the event loop under the busy cursor (a command's painting rounds);
    // the number of rounds it ran in.
    static int atPaintingRounds(const std::function<void()>& command, const std::function<void()>& step)
    {
        int rounds = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            if (cursor && cursor->shape() == Qt::WaitCursor) {
                ++rounds;
                step();
            }
        });
        tick.start(0);
        command();
        tick.stop();
        return rounds;
    }

    QStringList checksLeft() const
    {
        QStringList left;
        for (const QString& name : QDir(paths().backupDir).entryList(QDir::Files))
            if (trees::NoteChecks::isCheckName(name) || name.endsWith(".KUU.check"))
                left << name;
        return left;
    }
};

// The library's save fails while passes run at the deletion's painting rounds: every note keeps its
// page and its text in the search data.
TEST_F(CommandsAndMergePassTest, AFailedDeletionKeepsEveryText)
{
    for (const bool fromBin : {false, true}) {
        SCOPED_TRACE(fromBin ? "bin" : "notes tree");
        const QString lib = newLibrary();
        const QStringList ids = notesWithTexts(300); // more than one painting round of checks
        ASSERT_EQ(archived(lib), QSet<QString>(ids.begin(), ids.end()));
        window->notes->store().selectAll(true);
        if (fromBin) {
            window->act("BJdelRe")->trigger();
            window->bin->store().selectAll(true);
        }
        const QString file = storage::libraryTreePath(lib);
        const QByteArray kept = readAll(file);
        block(file);
        answers = {{Answer::Yes}};
        asked.clear();
        const int rounds = atPaintingRounds([&] { window->act(fromBin ? "HuiDel" : "BJdel")->trigger(); }, runPass);
        unblock(file, kept);
        EXPECT_GT(rounds, 0);
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.last().kind, storage::DialogKind::Info);
        EXPECT_EQ(window->notes->store().totalCount(), 300);
        runPass();
        EXPECT_EQ(archived(lib), QSet<QString>(ids.begin(), ids.end()));
        for (const QString& id : ids)
            ASSERT_TRUE(QFileInfo::exists(storage::noteArchivePath(id))) << id.toStdString();
        EXPECT_EQ(checksLeft(), QStringList());
    }
}

// A close request met at a painting round saves the open windows (the close's silent save-all); the
// deletion then succeeds, and no text or page of the deleted notes stays.
TEST_F(CommandsAndMergePassTest, AWindowSavedAtAPaintingRoundDoesNotBringADeletedTextBack)
{
    const QString lib = newLibrary();
    const QStringList ids = notesWithTexts(300);
    TreeNode* first = window->notes->store().topLevel(0);
    trees::NoteOpener::OpenNoteWindow(window->notes, first);
    ASSERT_NE(windowOf(ids[0]), nullptr);
    window->notes->store().selectAll(true);
    answers = {{Answer::Yes}};
    int saved = 0;
    const int rounds = atPaintingRounds([&] { window->act("BJdel")->trigger(); }, [&] {
        for (TTXT1* w : editor::noteWindows()) {
            w->IsModified = true;
            QString reason;
            saved += editor::NoteSaving::saveNote(w, &reason);
        }
        runPass();
    });
    EXPECT_GT(rounds, 0);
    EXPECT_GT(saved, 0);
    EXPECT_TRUE(window->notes->store().isEmpty());
    runPass();
    EXPECT_EQ(archived(lib), QSet<QString>());
    for (const QString& id : ids)
        ASSERT_FALSE(QFileInfo::exists(storage::noteArchivePath(id))) << id.toStdString();
    EXPECT_EQ(checksLeft(), QStringList());
}

// An import whose save fails is taken back while a pass of the worker has read one of its texts and not
// yet written the archive: that text leaves the search data again, and no page of the import stays.
TEST_F(CommandsAndMergePassTest, AnImportTakenBackLeavesNoText)
{
    const QString lib = newLibrary();
    const QStringList kept = notesWithTexts(2);
    QTemporaryDir sources;
    QStringList files;
    for (int i = 0; i < 800; ++i) { // chunks enough for painting rounds
        files << sources.filePath(QString("f%1.txt").arg(i));
        ASSERT_TRUE(writeAll(files.last(), "imported " + QByteArray::number(i)));
    }
    trees::ImportCommands::setFileChooser([files](QFileDialog&) { return files; });
    // The worker holds at the first text it has merged in memory until the command has ended.
    QSemaphore holding, goOn;
    std::atomic<bool> held{false};
    search::setMThreadMergedHook([&](const QString&) {
        if (held.exchange(true))
            return;
        holding.release();
        goOn.tryAcquire(1, 60000);
    });
    struct Reset {
        ~Reset()
        {
            search::setMThreadMergedHook({});
            trees::ImportCommands::setFileChooser({});
        }
    } reset;
    // The catalogue cannot be written: the tree file gets its old bytes back.
    const QString file = paths().catalogueFile;
    const QByteArray catalogue = readAll(file);
    const QStringList pagesBefore = QDir(paths().dataDir).entryList({"*.KUU"}, QDir::Files);
    block(file);
    bool started = false;
    atPaintingRounds([&] { window->act("BJDaoRu")->trigger(); }, [&] {
        if (std::exchange(started, true))
            return;
        search::StartMThread();
        holding.tryAcquire(1, 60000);
    });
    unblock(file, catalogue);
    goOn.release();
    search::JoinMThread();
    EXPECT_TRUE(held);
    EXPECT_EQ(window->notes->store().totalCount(), 2);
    runPass();
    EXPECT_EQ(archived(lib), QSet<QString>(kept.begin(), kept.end()));
    EXPECT_EQ(QDir(paths().dataDir).entryList({"*.KUU"}, QDir::Files), pagesBefore);
    EXPECT_EQ(checksLeft(), QStringList());
}

// A new note whose library cannot be saved leaves nothing: no node in the tree, no page, no check.
TEST_F(CommandsAndMergePassTest, AFailedNewNoteLeavesNothing)
{
    newLibrary();
    newNote("a");
    saveLibrary();
    const QString file = paths().catalogueFile; // the tree file gets its old bytes back
    const QByteArray kept = readAll(file);
    const QStringList pagesBefore = QDir(paths().dataDir).entryList({"*.KUU"}, QDir::Files);
    block(file);
    asked.clear();
    window->act("BJnew")->trigger();
    unblock(file, kept);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last().kind, storage::DialogKind::Info);
    EXPECT_EQ(topTitles(window->notes), QStringList{"a"});
    EXPECT_EQ(QDir(paths().dataDir).entryList({"*.KUU"}, QDir::Files), pagesBefore);
    EXPECT_EQ(checksLeft(), QStringList());
}

// What a killed run left: a check of a note its tree names goes, one of a note no tree names takes the
// note's text out of the search data and its page with it.
TEST_F(CommandsAndMergePassTest, TheChecksOfAKilledRunAreSettled)
{
    const QString lib = newLibrary();
    const QStringList ids = notesWithTexts(2);
    window->notes->store().deleteNode(window->notes->store().topLevel(1));
    saveLibrary(); // ids[1] is no longer named, its page and text are still there
    for (const QString& id : ids)
        trees::NoteChecks::write(lib, id);
    trees::NoteChecks::settleLeftOver(trees::StartRecord::read());
    runPass();
    EXPECT_EQ(checksLeft(), QStringList());
    EXPECT_EQ(archived(lib), QSet<QString>{ids[0]});
    EXPECT_TRUE(QFileInfo::exists(storage::noteArchivePath(ids[0])));
    EXPECT_FALSE(QFileInfo::exists(storage::noteArchivePath(ids[1])));
}

// The catalogue's save fails while the library is being deleted (every write past one byte fails, set at
// the deletion's first painting round, after the catalogue was read): the library stays with every note,
// page and search text, and its files are as they were.
TEST_F(CommandsAndMergePassTest, AFailedLibraryDeletionKeepsTheLibrary)
{
    const QString lib = newLibrary();
    const QStringList ids = notesWithTexts(300); // more than one painting round of checks
    const QStringList files = {paths().catalogueFile, storage::libraryTreePath(lib), storage::textArchivePath(lib)};
    QList<QByteArray> before;
    for (const QString& file : files)
        before << readAll(file);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit tiny{1, limit.rlim_max};
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG
    answers = {{Answer::Yes}, {Answer::Yes}};
    asked.clear();
    bool limited = false;
    atPaintingRounds([&] { window->act("KuDel")->trigger(); }, [&] {
        limited = limited || ::setrlimit(RLIMIT_FSIZE, &tiny) == 0;
    });
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(limited);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked.last().kind, storage::DialogKind::Info);
    EXPECT_EQ(openLibrary(), lib);
    EXPECT_EQ(libraryItems().size(), 1);
    EXPECT_EQ(window->notes->store().totalCount(), 300);
    for (qsizetype i = 0; i < files.size(); ++i)
        EXPECT_EQ(readAll(files[i]), before[i]) << files[i].toStdString();
    for (const QString& id : ids)
        ASSERT_TRUE(QFileInfo::exists(storage::noteArchivePath(id))) << id.toStdString();
    EXPECT_EQ(checksLeft(), QStringList());
    runPass();
    EXPECT_EQ(archived(lib), QSet<QString>(ids.begin(), ids.end()));
}

// What a run killed while deleting a library left: before the catalogue's save the library keeps every
// note; once the catalogue the start read no longer holds the library its tree file and text archive go,
// whichever of them was still there, and so do its notes' pages and texts. Without the deletion's own
// check (a killed import or note deletion, after a lost catalogue was made anew) or without a catalogue
// to read, nothing of the library goes.
TEST_F(CommandsAndMergePassTest, TheChecksOfAKilledLibraryDeletionAreSettled)
{
    struct Case {
        const char* name;
        bool catalogued;
        bool deletionCheck;
        bool treeFile;
        bool catalogueReadable;
        bool gone;
        bool checksWait;
    };
    for (const Case c : {Case{"in the catalogue", true, true, true, true, false, false},
                         Case{"out of the catalogue", false, true, true, true, true, false},
                         Case{"out of the catalogue, no tree file", false, true, false, true, true, false},
                         Case{"out of the catalogue, no deletion check", false, false, true, true, false, false},
                         Case{"no catalogue to read", false, true, true, false, false, true}}) {
        SCOPED_TRACE(c.name);
        const QString lib = newLibrary();
        const QStringList ids = notesWithTexts(2);
        for (const QString& id : ids)
            trees::NoteChecks::write(lib, id);
        if (c.deletionCheck)
            trees::NoteChecks::writeLibraryDeletion(lib);
        const QByteArray catalogueBytes = readAll(paths().catalogueFile);
        if (!c.catalogued) {
            storage::Catalogue catalogue = *storage::CatalogueFile::load(paths().catalogueFile);
            ASSERT_TRUE(catalogue.removeLibrary(lib));
            storage::CatalogueFile::save(paths().catalogueFile, catalogue);
        }
        if (!c.treeFile) {
            ASSERT_TRUE(QFile::remove(storage::libraryTreePath(lib)));
        }
        if (!c.catalogueReadable) {
            ASSERT_TRUE(QFile::remove(paths().catalogueFile));
        }
        const trees::StartRecord start = trees::StartRecord::read();
        // What this run writes meanwhile plays no part: a catalogue made anew holds no older library.
        storage::CatalogueFile::save(paths().catalogueFile, storage::Catalogue::empty());
        trees::NoteChecks::settleLeftOver(start);
        runPass();
        ASSERT_TRUE(writeAll(paths().catalogueFile, catalogueBytes));
        EXPECT_EQ(checksLeft().isEmpty(), !c.checksWait) << checksLeft().join(' ').toStdString();
        EXPECT_EQ(QFileInfo::exists(storage::libraryTreePath(lib)), !c.gone && c.treeFile);
        EXPECT_EQ(archived(lib), c.gone ? QSet<QString>() : QSet<QString>(ids.begin(), ids.end()));
        for (const QString& id : ids)
            EXPECT_EQ(QFileInfo::exists(storage::noteArchivePath(id)), !c.gone);
        for (const QString& name : checksLeft())
            QFile::remove(paths().backupDir + name);
    }
}
