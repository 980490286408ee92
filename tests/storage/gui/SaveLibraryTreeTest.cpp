// Saving the notes tree and its slice, and a first start that writes every file the formats describe.
#include "StandInMainWindow.h"
#include "platform/core/ScrambledFile.h"
#include "platform/core/Text.h"
#include "platform/core/ZipArchive.h"
#include "storage/CatalogueFile.h"
#include "storage/FileId.h"
#include "storage/LibraryIndexLine.h"
#include "storage/NoteArchive.h"
#include "storage/SettingValue.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "storage/gui/AddMenuItem.h"
#include "storage/gui/CreateNote.h"
#include "storage/gui/LibraryCatalogue.h"
#include "storage/gui/SaveLibraryTree.h"
#include "trees/NodeRecord.h"
#include "trees/TreeFile.h"

using namespace storage;
using qytest::kLib1;
using qytest::kLib2;
using qytest::kNote1;
using qytest::kNote2;
using qytest::MainWindowFixture;

class SaveLibraryTreeTest : public MainWindowFixture {
protected:
    platform::NodeStore& store() { return window->tree->store(); }
    // Adds a child of parent, or a top-level node when parent is null, always in library kLib1.
    // The defaults lx 1 and img 0 match the index lines built below.
    platform::TreeNode* note(platform::TreeNode* parent, const QString& cap, const QString& id, int lx = 1, int img = 0)
    {
        platform::TreeNode* n = store().addChild(parent);
        trees::NoteNodeData& r = trees::nodeRecord(n);
        r.Cap = cap;
        r.ID = id;
        r.XID = kLib1;
        r.LX = lx;
        r.ImgIn = img;
        return n;
    }
    QString sliceOf(const QString& lib) const
    {
        // Loaded fresh on each call, so it shows what the last save put on disk.
        const Catalogue c = *CatalogueFile::load(paths().catalogueFile);
        return c.slice(c.find(lib));
    }
};

TEST_F(SaveLibraryTreeTest, EmptyTreeSavesSixteenBytesAndTheSliceSpace)
{
    LibraryCatalogue(1, kLib1, "one");
    // Text is put in the slice first, so a single space afterwards proves the save replaced it.
    LibraryCatalogue(2, kLib1, "stale slice");
    EXPECT_TRUE(SaveLibraryTree(0, kLib1));
    // An empty tree's file is exactly these sixteen bytes.
    EXPECT_EQ(readAll(libraryTreePath(kLib1)), QByteArray::fromHex("45205600540003002000462000000000"));
    EXPECT_EQ(sliceOf(kLib1), " ");
}

TEST_F(SaveLibraryTreeTest, ChildLinesComeBeforeTheirParent)
{
    LibraryCatalogue(1, kLib1, "one");
    LibraryCatalogue(1, kLib2, "two");
    platform::TreeNode* a = note(nullptr, "A", kNote1);
    note(a, "B", kNote2, 100, 51);
    // A with child B, then C at top level. B's LX and ImgIn differ from the defaults, so its index
    // line stands out.
    note(nullptr, "C", "616263202606060006");
    EXPECT_TRUE(SaveLibraryTree(0, kLib1));
    // Children are written first: B before its parent A, then C.
    EXPECT_EQ(sliceOf(kLib1), LibraryIndexLine::build("B", kNote2, 100, 51) + LibraryIndexLine::build("A", kNote1, 1, 0)
                                  + LibraryIndexLine::build("C", "616263202606060006", 1, 0));
    // kLib2 was never saved and reads as the single space.
    EXPECT_EQ(sliceOf(kLib2), " ");

    // What the tree file holds comes back on loading.
    platform::NodeStore loaded;
    trees::LoadTreeFile(loaded, libraryTreePath(kLib1), true);
    ASSERT_EQ(loaded.totalCount(), 3);
    // The tree file keeps B under A, even though the slice lists B first.
    EXPECT_EQ(trees::nodeRecord(loaded.topLevel(0)->child(0)).Cap, "B");
}

TEST_F(SaveLibraryTreeTest, TreeOnlyLeavesTheCatalogueUntouched)
{
    LibraryCatalogue(1, kLib1, "one");
    note(nullptr, "A", kNote1);
    SaveLibraryTree(0, kLib1);
    const QByteArray catalogue = readAll(paths().catalogueFile);
    trees::nodeRecord(store().topLevel(0)).ImgIn = 60;
    // Flags other than 0 write only the tree file. Each round changes the tree, yet the catalogue
    // keeps the bytes of the full save.
    for (int flag : {1, 2, 255}) {
        note(nullptr, "more", kNote2);
        EXPECT_TRUE(SaveLibraryTree(flag, kLib1));
        EXPECT_EQ(readAll(paths().catalogueFile), catalogue) << flag;
    }
    platform::NodeStore loaded;
    trees::LoadTreeFile(loaded, libraryTreePath(kLib1), true);
    // A plus one note added in each of the three rounds.
    EXPECT_EQ(loaded.totalCount(), 4);
    EXPECT_EQ(sliceOf(kLib1), LibraryIndexLine::build("A", kNote1, 1, 0)); // the last full save's values
}

TEST_F(SaveLibraryTreeTest, ACatalogueThatCannotTakeTheSlicePutsTheOldTreeFileBack)
{
    LibraryCatalogue(1, kLib1, "Library one");
    note(nullptr, "old", kNote1);
    SaveLibraryTree(0, kLib1);
    const QByteArray oldTree = readAll(libraryTreePath(kLib1));
    // The next save now differs from the tree file kept in oldTree.
    note(nullptr, "new", kNote2);

    struct Case {
        const char* what;
        QByteArray catalogue;
    };
    // Two catalogues the slice cannot go into: bytes that are no archive, and a scrambled ZIP
    // without the expected entries.
    const Case cases[] = {
        {"a catalogue that is no archive", QByteArray("not an archive at all")},
        {"a catalogue whose entries are missing", platform::scramble(platform::writeZip({{"other.SET", "x"}}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeAll(paths().catalogueFile, c.catalogue));
        EXPECT_THROW(SaveLibraryTree(0, kLib1), StorageError);
        // The tree file is written before the slice fails, so it must be back at its old bytes,
        // and the catalogue must be left as it was.
        EXPECT_EQ(readAll(libraryTreePath(kLib1)), oldTree);
        EXPECT_EQ(readAll(paths().catalogueFile), c.catalogue);
    }
    // A tree file that had not existed is removed again.
    ASSERT_TRUE(QFile::remove(libraryTreePath(kLib2)) || !QFile::exists(libraryTreePath(kLib2)));
    EXPECT_THROW(SaveLibraryTree(0, kLib2), StorageError);
    EXPECT_FALSE(QFile::exists(libraryTreePath(kLib2)));
}

TEST_F(SaveLibraryTreeTest, RefusesEmptyIdsAndPartlyLoadedTrees)
{
    EXPECT_THROW(SaveLibraryTree(0, ""), InvalidIdError);
    EXPECT_THROW(SaveLibraryTree(1, "../" + kLib1), InvalidIdError);
    // No tree file named by the empty id appears.
    EXPECT_FALSE(QFile::exists(paths().dataDir + ".KUU"));

    // A tree file damaged after its first node: the load stops there, and the partial tree must not be
    // saved over the file.
    LibraryCatalogue(1, kLib1, "one");
    note(nullptr, "A", kNote1);
    note(nullptr, "B", kNote2);
    SaveLibraryTree(0, kLib1);
    QByteArray bytes = readAll(libraryTreePath(kLib1));
    bytes.chop(10);
    ASSERT_TRUE(writeAll(libraryTreePath(kLib1), bytes));
    // The failed load leaves a partial tree in the store. Saving it must throw FileError and leave
    // both files as they were.
    EXPECT_ANY_THROW(trees::LoadTreeFile(store(), libraryTreePath(kLib1), true));
    const QByteArray catalogue = readAll(paths().catalogueFile);
    EXPECT_THROW(SaveLibraryTree(0, kLib1), FileError);
    EXPECT_EQ(readAll(libraryTreePath(kLib1)), bytes);
    EXPECT_EQ(readAll(paths().catalogueFile), catalogue);
}

// A first start in an empty program folder, as the main window and the library commands make it:
// the version mark, a first library with one note, its tree file, slice and the remembered note.
TEST_F(SaveLibraryTreeTest, FirstStartWritesFilesThatDecodeByTheFormats)
{
    // The version mark goes into the settings first.
    SettingValue('w', "SET", "VeskVer", "V21.03");
    // With no catalogue yet, flag 10 returns an empty string, and the menu holds only KuOP and
    // FGF1.
    EXPECT_EQ(LibraryCatalogue(10, "", ""), "");
    ASSERT_EQ(window->libraryMenu->actions().size(), 2); // no library yet

    const QString lib = NewFileId(1);
    AddMenuItem('k', window->libraryMenu, QStringLiteral("新库"), lib);
    LibraryCatalogue(1, lib, QStringLiteral("新库"));
    // The checked item shows that KuCK ran, which copied the item's hint into KuOP.
    window->libraryMenu->actions().last()->trigger(); // opens the new library
    ASSERT_TRUE(window->libraryMenu->actions().last()->isChecked());
    // Field 2 of KuOP's hint is the open library's id, with NULL if it is missing. Flag 1 writes
    // that library's tree file only.
    SaveLibraryTree(1, RecordField(recordSeparator(), platform::hint(window->kuOP), 2, "NULL"));
    platform::TreeNode* first = CreateNote(1, QStringLiteral("新记"), "");
    ASSERT_NE(first, nullptr);
    const trees::NoteNodeData record = trees::nodeRecord(first);
    // Flag 0 then writes the tree file and the slice for the library named by field 1 of the new
    // note's XID.
    SaveLibraryTree(0, RecordField(recordSeparator(), record.XID, 1, "NULL"));
    // The remembered note: XID and note id joined by the record separator.
    SettingValue('w', "SET", "L1", record.XID + recordSeparator() + record.ID);

    // Settings: UTF-16 LE with its mark.
    const platform::IniFile settings = platform::IniFile::fromBytes(readAll(paths().settingsFile));
    EXPECT_TRUE(readAll(paths().settingsFile).startsWith("\xFF\xFE"));
    EXPECT_EQ(settings.readString("SET", "VeskVer"), "V21.03");
    // The separator appears in the file as [!|3~.
    EXPECT_EQ(settings.readString("SET", "L1"), lib + "[!|3~" + record.ID);

    // Catalogue: XOR with the key, a ZIP with the three entries.
    const platform::ZipReadResult zip = platform::readZip(platform::scramble(readAll(paths().catalogueFile)));
    ASSERT_TRUE(zip.ok());
    ASSERT_EQ(zip.entries.size(), 3);
    // Entry 0 lists the library's name, ending in CRLF.
    EXPECT_EQ(zip.entries[0].data, QStringLiteral("新库\r\n").toUtf8());
    // The slice line: caption, %&#=, the id, fields split by @|$ with a run of empty ones, then
    // =#&% and a lone CR.
    const QString line = "新记%&#=" + record.ID + "@|$1@|$0@|$@|$@|$@|$@|$@|$=#&%\r";
    // Five blank CRLF lines, then the library line: id, 1, the slice line's length as QString
    // counts it, and 18 bars.
    EXPECT_EQ(zip.entries[1].data, ("\r\n\r\n\r\n\r\n\r\n" + lib + "|1|" + QString::number(line.size()) + QString(18, u'|') + "\r\n").toUtf8());
    EXPECT_EQ(zip.entries[2].data, line.toUtf8());

    // Tree file: one top-level note with its record.
    platform::NodeStore loaded;
    trees::LoadTreeFile(loaded, paths().dataDir + lib + ".KUU", true);
    ASSERT_EQ(loaded.totalCount(), 1);
    // The loaded record equals the one CreateNote made, field for field.
    EXPECT_EQ(trees::nodeRecord(loaded.topLevel(0)), record);

    // Note archive: XOR with the key, a ZIP with "<id>.WEE".
    const platform::ZipReadResult page = platform::readZip(platform::scramble(readAll(paths().dataDir + record.ID + ".KUU")));
    ASSERT_TRUE(page.ok());
    ASSERT_EQ(page.entries.size(), 1);
    EXPECT_EQ(page.entries[0].name, record.ID + ".WEE");
    EXPECT_TRUE(page.entries[0].data.startsWith("<HTML><BODY"));
    // The note's recorded Size is the byte count of its HTML entry.
    EXPECT_EQ(page.entries[0].data.size(), record.Size);

    const QStringList data = fileNames(paths().dataDir);
    EXPECT_EQ(data.size(), 3); // catalogue, library tree, note archive
}
