// New notes: their node and record, their first page and their pending text.
#include "StandInMainWindow.h"
#include "storage/FileId.h"
#include "storage/NoteArchive.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "storage/gui/CreateNote.h"
#include "trees/NodeRecord.h"

#include <QRegularExpression>

using namespace storage;
using qytest::kLib1;
using qytest::MainWindowFixture;

// TearDown clears the HTML builder before the base teardown so that a builder set by one test does
// not carry into the next.
class CreateNoteTest : public MainWindowFixture {
protected:
    void TearDown() override
    {
        setNoteHtmlBuilder({});
        MainWindowFixture::TearDown();
    }
    platform::NodeStore& store() { return window->tree->store(); }
};

TEST_F(CreateNoteTest, NoOpenLibraryMakesNothing)
{
    // Without an open library, nothing is created: no node and no file in the data or pending-text
    // folders.
    EXPECT_EQ(CreateNote(0, "t", "text"), nullptr);
    EXPECT_TRUE(store().isEmpty());
    EXPECT_TRUE(fileNames(paths().dataDir).isEmpty());
    EXPECT_TRUE(fileNames(paths().backupDir).isEmpty());
}

TEST_F(CreateNoteTest, EmptyNoteUnderTheSelectedNode)
{
    openLibrary(kLib1);
    platform::TreeNode* parent = store().addChild(nullptr);
    // The parent is given a child first, so the new note must be appended after it.
    store().addChild(parent);
    store().selectOnly(parent);

    platform::TreeNode* node = CreateNote(0, QStringLiteral("新记"), "");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent(), parent);
    EXPECT_EQ(parent->lastChild(), node);
    const trees::NoteNodeData& r = trees::nodeRecord(node);
    EXPECT_EQ(r.Cap, QStringLiteral("新记"));
    EXPECT_TRUE(isFileId(r.ID));
    EXPECT_EQ(r.XID, kLib1);
    EXPECT_EQ(r.LX, 1);
    EXPECT_EQ(r.Ver, 1);
    EXPECT_EQ(r.ImgIn, 0);
    EXPECT_TRUE(r.mm.isEmpty());
    // Creation and modification times are the same and take the form "yyyy-MM-dd hh:mm:ss", e.g.
    // "2026-01-01 12:00:00".
    EXPECT_EQ(r.ModifyTime, r.CreateTime);
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(r.ModifyTime).hasMatch());

    const NoteArchive::Page page = NoteArchive::load(noteArchivePath(r.ID), r.ID);
    ASSERT_TRUE(page.stored);
    EXPECT_EQ(page.html, defaultNoteHtml(""));
    // Size is the page's uncompressed size as read back from the archive.
    EXPECT_EQ(r.Size, page.uncompressedSize);
    EXPECT_TRUE(fileNames(paths().backupDir).isEmpty()); // no pending text for an empty note
    EXPECT_FALSE(store().selectedNodes().empty());       // the selection is the caller's business
}

TEST_F(CreateNoteTest, ModeOneAndNoSelectionGiveTopLevelNodes)
{
    openLibrary(kLib1);
    platform::TreeNode* a = store().addChild(nullptr);
    store().selectOnly(a);
    // Mode 1 ignores the selection and appends the note as the last top-level node.
    platform::TreeNode* top = CreateNote(1, "t", "");
    EXPECT_EQ(top->parent(), nullptr);
    EXPECT_EQ(store().topLevel(store().topLevelCount() - 1), top);
    store().clearSelection();
    EXPECT_EQ(CreateNote(0, "u", "")->parent(), nullptr);
}

TEST_F(CreateNoteTest, ImportedTextIsEscapedAndBrokenIntoLines)
{
    openLibrary(kLib1);
    QByteArray body;
    // The builder records the escaped body it is given and wraps it in a minimal page, so both the
    // body and Size can be checked.
    setNoteHtmlBuilder([&](const QByteArray& b) {
        body = b;
        return "<HTML><BODY>" + b + "</BODY></HTML>";
    });
    platform::TreeNode* node = CreateNote(1, "import", "first\r\nsecond");
    // Each "\r\n" becomes "<BR>\n".
    EXPECT_EQ(body, "first<BR>\nsecond");
    const trees::NoteNodeData& r = trees::nodeRecord(node);
    EXPECT_EQ(readAll(pendingTextPath(kLib1, r.ID)), QByteArray::fromHex("efbbbf66697273740d0a7365636f6e640d0a"));
    // Size is the length of the page the builder returned, here 43 bytes.
    EXPECT_EQ(r.Size, QByteArray("<HTML><BODY>first<BR>\nsecond</BODY></HTML>").size());

    CreateNote(1, "code", "#include <x.h>\r\na<b && c>\"d\"");
    // The characters <, >, & and " become entities, and a line break still becomes "<BR>\n".
    EXPECT_EQ(body, "#include &lt;x.h&gt;<BR>\na&lt;b &amp;&amp; c&gt;&quot;d&quot;");
}

TEST_F(CreateNoteTest, DefaultPageCarriesTheBuiltInPageSettings)
{
    EXPECT_EQ(defaultNoteHtml("x"),
              QStringLiteral("<HTML><BODY style=\"FONT-SIZE: 12px; FONT-FAMILY: 宋体; COLOR: #000000; LINE-HEIGHT: "
                             "150%; MARGIN: 2% 5% 2% 5%\" bgcolor=#ffffff>x</BODY></HTML>")
                  .toUtf8());
    // A lone "\r" also breaks the line, but without the "\n" that follows <BR> for "\r\n".
    EXPECT_EQ(noteBodyFromText("a\rb"), "a<BR>b");
}

TEST_F(CreateNoteTest, UnwritableArchiveAddsNoNodeAndNoPendingText)
{
    openLibrary(kLib1);
    // With the data folder gone, the archive write fails, and neither a node nor a pending text is
    // left behind.
    QDir(paths().dataDir).removeRecursively(); // the data folder is gone: no archive can be written
    EXPECT_THROW(CreateNote(1, "t", "some text"), FileError);
    EXPECT_TRUE(store().isEmpty());
    EXPECT_TRUE(fileNames(paths().backupDir).isEmpty());
}

TEST_F(CreateNoteTest, UnwritablePendingTextAddsNoNodeAndLeavesNoArchive)
{
    openLibrary(kLib1);
    platform::TreeNode* kept = CreateNote(1, "kept", "its text");
    ASSERT_TRUE(kept);
    // A file in place of the pending texts' folder: no pending text can be written.
    QDir(paths().backupDir).removeRecursively();
    // backupDir ends in a separator; chopped(1) gives the folder path itself, and a plain file
    // there blocks its creation.
    ASSERT_TRUE(writeAll(paths().backupDir.chopped(1), "in the way"));
    // The archives are listed beforehand to show that the failed note leaves no archive.
    const QStringList archivesBefore = fileNames(paths().dataDir);
    EXPECT_THROW(CreateNote(1, "lost", "some text"), FileError);
    ASSERT_EQ(store().topLevelCount(), 1);
    EXPECT_EQ(store().topLevel(0), kept);
    EXPECT_EQ(fileNames(paths().dataDir), archivesBefore);
}

TEST_F(CreateNoteTest, NotesMadeInOneSecondGetDifferentIds)
{
    openLibrary(kLib1);
    QSet<QString> ids;
    // Twenty notes made in quick succession must all get distinct ids, and none may equal the
    // library's id.
    for (int i = 0; i < 20; ++i)
        ids.insert(trees::nodeRecord(CreateNote(1, "n", "")).ID);
    EXPECT_EQ(ids.size(), 20);
    EXPECT_FALSE(ids.contains(kLib1));
}

TEST_F(CreateNoteTest, MalformedLibraryDescriptorMakesNothing)
{
    // A library id that is not a valid id makes CreateNote throw InvalidIdError before any node is
    // added.
    openLibrary("../../x");
    EXPECT_THROW(CreateNote(1, "t", "x"), InvalidIdError);
    EXPECT_TRUE(store().isEmpty());
}
