// The catalogue operations together with the library menu and tab bar they rebuild.
#include "StandInMainWindow.h"
#include "platform/core/ScrambledFile.h"
#include "platform/core/ZipArchive.h"
#include "storage/CatalogueFile.h"
#include "storage/CatalogueRecord.h"
#include "storage/LibraryIndexLine.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "storage/gui/AddMenuItem.h"
#include "storage/gui/LibraryCatalogue.h"

#include <functional>

using namespace storage;
using qytest::kLib1;
using qytest::kLib2;
using qytest::kLib3;
using qytest::MainWindowFixture;

namespace {
// Every stored record in these tests ends in eighteen bars after its id, start and length fields.
const QString k18Bars = QString(18, u'|');
}

class LibraryCatalogueTest : public MainWindowFixture {
protected:
    void TearDown() override
    {
        // Removes any deletion handler a test installed, so later tests fall back to the default
        // behaviour.
        setLibraryNotesDeletion({});
        MainWindowFixture::TearDown();
    }
    // A missing catalogue reads as an empty Catalogue, so tests can compare files that were never
    // written.
    Catalogue stored() const { return CatalogueFile::load(paths().catalogueFile).value_or(Catalogue{}); }
    QStringList tabs() const
    {
        QStringList t;
        for (int i = 0; i < window->libraryTabs->count(); ++i)
            t.append(window->libraryTabs->tabText(i));
        return t;
    }
    QStringList menuHints() const
    {
        // The menu starts with two fixed actions whose hints are empty and the record separator;
        // library items follow them.
        QStringList h;
        for (QAction* a : window->libraryMenu->actions())
            h.append(platform::hint(a));
        return h;
    }
    // Each library gets its own one-character slice of the index text, so the three records start
    // at 1, 2 and 3.
    void threeLibraries()
    {
        LibraryCatalogue(1, kLib1, "one");
        LibraryCatalogue(1, kLib2, "two");
        LibraryCatalogue(1, kLib3, "three");
    }
};

TEST_F(LibraryCatalogueTest, AddToAMissingCatalogueCreatesIt)
{
    int tabSignals = 0;
    QObject::connect(window->libraryTabs, &QTabBar::currentChanged, [&] { ++tabSignals; });
    EXPECT_EQ(LibraryCatalogue(1, kLib1, QStringLiteral("新库")), "");
    const Catalogue c = stored();
    EXPECT_EQ(c.captions, QStringList({QStringLiteral("新库")}));
    // Five empty lines come before the first library record; the new record's start and length are
    // both 1, matching the single blank in the index text.
    EXPECT_EQ(c.records, QStringList({"", "", "", "", "", kLib1 + "|1|1" + k18Bars}));
    EXPECT_EQ(c.indexText, " ");
    EXPECT_EQ(tabs(), QStringList({QStringLiteral("新库")}));
    EXPECT_EQ(tabSignals, 0); // adding a tab selects no library
    // Adding to the catalogue does not add a menu action; the menu keeps its two fixed actions.
    EXPECT_EQ(window->libraryMenu->actions().size(), 2); // the menu item is the caller's
}

TEST_F(LibraryCatalogueTest, RebuildListsEveryLibraryAndOpensNone)
{
    threeLibraries();
    openLibrary(kLib2, 3);
    window->pages->setCurrentIndex(0);
    window->pageChanges.clear();
    const QByteArray before = readAll(paths().catalogueFile);

    // Two rounds show that rebuilding gives the same menu and tabs when it is repeated.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(LibraryCatalogue(10, "", ""), "");
        const QString sep = recordSeparator();
        EXPECT_EQ(menuHints(), QStringList({"", sep, "2" + sep + kLib1, "3" + sep + kLib2, "4" + sep + kLib3}));
        EXPECT_EQ(tabs(), QStringList({"one", "two", "three"}));
        // The library opened before the rebuild is no longer marked as open.
        EXPECT_EQ(platform::hint(window->kuOP), "");
    }
    // The page switch's change handler ran for page 0 each time, though page 0 was shown.
    EXPECT_EQ(window->pageChanges, QList<int>({0, 0}));
    EXPECT_EQ(readAll(paths().catalogueFile), before); // mode 10 never writes

    // Action 3 is the kLib2 item, whose hint starts with 3; triggering it opens that library
    // through the KuCK handler.
    window->libraryMenu->actions().at(3)->trigger();
    EXPECT_EQ(window->clicks, QStringList({"KuCK"}));
    EXPECT_EQ(platform::hint(window->kuOP), "3" + recordSeparator() + kLib2);
}

TEST_F(LibraryCatalogueTest, NoCatalogueLeavesAnEmptyListAndWritesNothing)
{
    AddMenuItem('k', window->libraryMenu, "stale", kLib1);
    window->libraryTabs->addTab("stale");
    openLibrary(kLib1);
    // With no catalogue file, every mode returns empty, clears the stale menu item, tab and open
    // library, and creates no file.
    for (int mode : {10, 2, 11, 12, 3})
        EXPECT_EQ(LibraryCatalogue(mode, kLib1, "x"), "") << mode;
    EXPECT_EQ(window->libraryMenu->actions().size(), 2);
    EXPECT_EQ(window->libraryTabs->count(), 0);
    EXPECT_EQ(platform::hint(window->kuOP), "");
    EXPECT_FALSE(QFile::exists(paths().catalogueFile));
}

TEST_F(LibraryCatalogueTest, StoreRetitleAndUnknownIds)
{
    threeLibraries();
    // Storing 11 characters for the first library makes its length 11 and moves the later starts:
    // 1 + 11 = 12 for the second and 13 for the third.
    LibraryCatalogue(2, kLib1, QString(11, u'a'));
    Catalogue c = stored();
    EXPECT_EQ(c.records[5], kLib1 + "|1|11" + k18Bars);
    EXPECT_EQ(CatalogueRecord::start(c.records[6]), 12);
    EXPECT_EQ(CatalogueRecord::start(c.records[7]), 13);

    LibraryCatalogue(11, kLib3, QStringLiteral("第三"));
    EXPECT_EQ(stored().captions, QStringList({"one", "two", QStringLiteral("第三")}));
    EXPECT_EQ(tabs(), QStringList({"one", "two", "three"})); // the caller retitles the tab

    const Catalogue same = stored();
    // Storing empty text for a library, or using an id that is not in the catalogue, leaves the
    // stored catalogue unchanged.
    EXPECT_EQ(LibraryCatalogue(2, kLib2, ""), "");
    EXPECT_EQ(LibraryCatalogue(2, qytest::kNote1, "zzz"), "");
    EXPECT_EQ(LibraryCatalogue(11, qytest::kNote1, "zzz"), "");
    EXPECT_EQ(stored(), same);
}

TEST_F(LibraryCatalogueTest, DeleteRemovesFilesAndEntryOrNothingWhenDeclined)
{
    threeLibraries();
    LibraryCatalogue(2, kLib2, QString(40, u'b'));
    const QString tree = libraryTreePath(kLib2);
    const QString text = textArchivePath(kLib2);
    ASSERT_TRUE(writeAll(tree, "tree"));
    ASSERT_TRUE(writeAll(text, "text"));
    const QByteArray before = readAll(paths().catalogueFile);

    // A handler that returns false declines the deletion; the result is empty and neither files
    // nor catalogue bytes change.
    setLibraryNotesDeletion([](const LibraryRemoval&) { return false; });
    EXPECT_EQ(LibraryCatalogue(12, kLib2, ""), "");
    EXPECT_TRUE(QFile::exists(tree));
    EXPECT_TRUE(QFile::exists(text));
    EXPECT_EQ(readAll(paths().catalogueFile), before);

    int asked = 0;
    setLibraryNotesDeletion([&](const LibraryRemoval& removal) {
        ++asked;
        // The handler is handed both steps and performs both, then reports success with true.
        removal.uncatalogue();
        removal.deleteFiles();
        return true;
    });
    EXPECT_EQ(LibraryCatalogue(12, kLib2, ""), "YES");
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(tree));
    EXPECT_FALSE(QFile::exists(text));
    const Catalogue c = stored();
    EXPECT_EQ(c.captions, QStringList({"one", "three"}));
    // With the 40-character slice gone, the third library's start drops from 42 to 2 and the index
    // text shrinks to two blanks.
    EXPECT_EQ(c.records[5], kLib1 + "|1|1" + k18Bars);
    EXPECT_EQ(c.records[6], kLib3 + "|2|1" + k18Bars);
    EXPECT_EQ(c.indexText, "  ");
}

TEST_F(LibraryCatalogueTest, DeleteTheOnlyLibraryWithAnEmptyTree)
{
    LibraryCatalogue(1, kLib1, "only");
    // Without an installed deletion an empty notes tree counts as done, one with notes as declined.
    window->tree->store().addChild(nullptr);
    EXPECT_EQ(LibraryCatalogue(12, kLib1, ""), "");
    window->tree->store().clear();
    EXPECT_EQ(LibraryCatalogue(12, kLib1, ""), "YES");
    // Removing the last library leaves the empty catalogue form rather than no file.
    EXPECT_EQ(stored(), Catalogue::empty());
}

TEST_F(LibraryCatalogueTest, DeleteRefusesAMalformedIdBeforeAsking)
{
    LibraryCatalogue(1, kLib1, "one");
    bool asked = false;
    setLibraryNotesDeletion([&](const LibraryRemoval&) {
        asked = true;
        return true;
    });
    // The id is checked before the deletion handler is asked, so a path-like id never reaches it.
    EXPECT_THROW(LibraryCatalogue(12, "../" + kLib1, ""), InvalidIdError);
    EXPECT_FALSE(asked);
}

TEST_F(LibraryCatalogueTest, UnreadableOrDamagedCatalogueIsNeverReplaced)
{
    // A catalogue that cannot be read is not "no catalogue": adding a library must not start a new one.
    QDir().mkpath(paths().catalogueFile);
    EXPECT_THROW(LibraryCatalogue(1, kLib1, "one"), FileError);
    EXPECT_THROW(LibraryCatalogue(10, "", ""), FileError);
    EXPECT_TRUE(QFileInfo(paths().catalogueFile).isDir());
    QDir(paths().catalogueFile).removeRecursively();

    ASSERT_TRUE(writeAll(paths().catalogueFile, "damaged bytes"));
    // Bytes that cannot be parsed raise FormatError, and the file is left exactly as it was.
    EXPECT_THROW(LibraryCatalogue(1, kLib1, "one"), FormatError);
    EXPECT_EQ(readAll(paths().catalogueFile), "damaged bytes");

}

// Captions and records out of step fail where an operation reaches the line without its partner, and only
// there; adding a library always fails, since the new caption would stand beside another library's record.
TEST_F(LibraryCatalogueTest, CaptionsAndRecordsOutOfStepFailAtTheUnmatchedLine)
{
    // Both broken catalogues are built from a valid one and then have a caption added or removed,
    // so only the pairing is wrong.
    Catalogue orphanCaption = Catalogue::empty(); // "two" has no record
    orphanCaption.addLibrary(kLib1, "one");
    orphanCaption.captions.append("two");
    Catalogue orphanRecord = Catalogue::empty(); // kLib2's record has no caption
    orphanRecord.addLibrary(kLib1, "one");
    orphanRecord.addLibrary(kLib2, "two");
    orphanRecord.captions.removeLast();

    const struct {
        const char* name;
        const Catalogue* catalogue;
        int mode;
        QString id;
        bool fails;
        QStringList captionsAfter; // when it does not fail
        QStringList tabsAfter;
    } cases[] = {
        {"list, caption without record", &orphanCaption, 10, "", true, {}, {"one"}},
        {"list, record without caption", &orphanRecord, 10, "", false, {"one"}, {"one"}},
        {"add, caption without record", &orphanCaption, 1, kLib3, true, {}, {}},
        {"add, record without caption", &orphanRecord, 1, kLib3, true, {}, {}},
        {"store", &orphanCaption, 2, kLib1, false, {"one", "two"}, {}},
        {"store, record without caption", &orphanRecord, 2, kLib2, false, {"one"}, {}},
        {"retitle", &orphanCaption, 11, kLib1, false, {"new", "two"}, {}},
        {"retitle, record without caption", &orphanRecord, 11, kLib2, true, {}, {}},
        {"delete", &orphanRecord, 12, kLib1, false, {}, {}},
        {"delete, record without caption", &orphanRecord, 12, kLib2, true, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file was removed at the end of the previous case, so listing with no catalogue first
        // empties the menu and tabs.
        LibraryCatalogue(10, "", ""); // no catalogue yet: empties the menu and tabs
        CatalogueFile::save(paths().catalogueFile, *c.catalogue);
        const QByteArray before = readAll(paths().catalogueFile);
        bool asked = false;
        setLibraryNotesDeletion([&](const LibraryRemoval& removal) {
            asked = true;
            removal.uncatalogue();
            return true;
        });
        // Storing needs a well-formed index line; the other modes take a plain caption.
        const QString text = c.mode == 2 ? LibraryIndexLine::build("note", qytest::kNote1, 1, 51) : "new";
        if (c.fails) {
            EXPECT_THROW(LibraryCatalogue(c.mode, c.id, text), FormatError);
            EXPECT_EQ(readAll(paths().catalogueFile), before);
            // A failing operation must not reach the deletion handler and must leave the file byte
            // for byte.
            EXPECT_FALSE(asked);
        } else {
            EXPECT_NO_THROW(LibraryCatalogue(c.mode, c.id, text));
            EXPECT_EQ(stored().captions, c.captionsAfter);
        }
        EXPECT_EQ(tabs(), c.tabsAfter);
        if (c.mode == 2 && !c.fails) {
            // The slice at the stored library's record now begins with the index line that was
            // written.
            EXPECT_TRUE(stored().slice(c.catalogue->find(c.id)).startsWith("note"));
        }
        QFile::remove(paths().catalogueFile);
    }
}

TEST_F(LibraryCatalogueTest, ARecordStartingBeyondTheIndexTextIsDamagedAndNothingIsWritten)
{
    // Library X's record starts beyond the end of the index text "yy", which is library Y's slice: Y's next
    // save would grow the text under X's start and list Y's notes under X as well.
    const QByteArray zip = platform::writeZip({
        {QString::fromLatin1(CatalogueFile::kCaptionsEntry), "X\r\nY\r\n"},
        {QString::fromLatin1(CatalogueFile::kRecordsEntry),
         ("\r\n\r\n\r\n\r\n\r\n" + kLib1 + "|3|1" + k18Bars + "\r\n" + kLib2 + "|1|2" + k18Bars + "\r\n").toUtf8()},
        {QString::fromLatin1(CatalogueFile::kIndexEntry), "yy"},
    });
    ASSERT_TRUE(writeAll(paths().catalogueFile, platform::scramble(zip)));
    EXPECT_THROW(LibraryCatalogue(2, kLib2, LibraryIndexLine::build("note", qytest::kNote1, 1, 51)), FormatError);
    EXPECT_THROW(LibraryCatalogue(1, kLib3, "Z"), FormatError);
    // Neither failing operation may rewrite the file.
    EXPECT_EQ(readAll(paths().catalogueFile), platform::scramble(zip));
}

// Whatever the catalogue finds damaged, its message names the file, as every damaged file's does.
TEST_F(LibraryCatalogueTest, EveryDamagedCatalogueFaultNamesTheFile)
{
    Catalogue outOfStep = Catalogue::empty();
    outOfStep.addLibrary(kLib1, "one");
    outOfStep.captions.append("orphan");
    Catalogue badId = Catalogue::empty();
    badId.addLibrary("..\\..\\x", "bad");
    const QByteArray beyondText = platform::scramble(platform::writeZip({
        {QString::fromLatin1(CatalogueFile::kCaptionsEntry), "X\r\n"},
        {QString::fromLatin1(CatalogueFile::kRecordsEntry), ("\r\n\r\n\r\n\r\n\r\n" + kLib1 + "|3|1" + k18Bars + "\r\n").toUtf8()},
        {QString::fromLatin1(CatalogueFile::kIndexEntry), "yy"},
    }));
    // This archive holds captions only, so the records and index entries are missing.
    const QByteArray noRecords = platform::scramble(platform::writeZip({{QString::fromLatin1(CatalogueFile::kCaptionsEntry), "X\r\n"}}));
    struct Case {
        const char* name;
        std::function<void()> write;
        int mode;
    };
    const Case cases[] = {
        {"no ZIP", [&] { ASSERT_TRUE(writeAll(paths().catalogueFile, "damaged bytes")); }, 10},
        {"an entry missing", [&] { ASSERT_TRUE(writeAll(paths().catalogueFile, noRecords)); }, 10},
        {"out of step", [&] { CatalogueFile::save(paths().catalogueFile, outOfStep); }, 10},
        {"a slice beyond the text", [&] { ASSERT_TRUE(writeAll(paths().catalogueFile, beyondText)); }, 2},
        {"an id that is no id", [&] { CatalogueFile::save(paths().catalogueFile, badId); }, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        try {
            LibraryCatalogue(c.mode, kLib1, "x");
            // Reached only if the call returned normally, which counts as a failure.
            ADD_FAILURE() << "no fault";
        } catch (const FormatError& fault) {
            // The path is compared in native form, the way the message presents it.
            EXPECT_TRUE(fault.message().contains(QDir::toNativeSeparators(paths().catalogueFile)))
                << fault.message().toStdString();
            EXPECT_TRUE(fault.message().contains(QString::fromUtf8("已损坏"))) << fault.message().toStdString();
        }
    }
}

TEST_F(LibraryCatalogueTest, RebuildRefusesALibraryIdThatIsNoId)
{
    Catalogue c = Catalogue::empty();
    c.addLibrary("..\\..\\x", "bad");
    CatalogueFile::save(paths().catalogueFile, c);
    EXPECT_THROW(LibraryCatalogue(10, "", ""), FormatError);
    // When the rebuild fails, the menu is left with only its two fixed actions.
    EXPECT_EQ(window->libraryMenu->actions().size(), 2);
}
