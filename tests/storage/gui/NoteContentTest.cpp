// Loading and saving a note's page through its archive, with a fake page and with the real browser.
#include "StandInMainWindow.h"
#include "editor/document/WindowHelpers.h"
#include "platform/browser/NoteBrowser.h"
#include "platform/core/ScrambledFile.h"
#include "storage/NoteArchive.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "storage/gui/BusyCursor.h"
#include "storage/gui/NoteContent.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace storage;
using qytest::kLib1;
using qytest::kNote1;
using qytest::kNote2;
using qytest::MainWindowFixture;
using qytest::StorageFixture;

namespace {

// Scripted page for NoteContent. A nullopt in html or body means the browser gave no answer,
// accepts sets what loadHtml returns, and loaded records every page handed over, so a test can
// tell whether the browser was touched.
class FakePage : public NotePageAccess {
public:
    // The non-ASCII characters make byte count and character count differ, so the size checks
    // below count UTF-8 bytes.
    std::optional<QByteArray> html = QByteArray("<HTML><BODY>hello 你好</BODY></HTML>");
    std::optional<QByteArray> body = QByteArray("hello 你好");
    bool accepts = true;
    QList<QByteArray> loaded;

    std::optional<QByteArray> documentHtml() override { return html; }
    std::optional<QByteArray> bodyText() override { return body; }
    bool loadHtml(const QByteArray& h) override
    {
        // Recorded before answering, so a page that is refused still shows up in loaded.
        loaded.append(h);
        return accepts;
    }
};

} // namespace

class NoteContentTest : public StorageFixture {
protected:
    // The two files NoteContent writes for kNote1 in kLib1, checked directly on disk.
    QString archive() const { return noteArchivePath(kNote1); }
    QString pending() const { return pendingTextPath(kLib1, kNote1); }
};

TEST_F(NoteContentTest, SaveThenLoadGivesThePageBack)
{
    FakePage page;
    // Flag 0 saves. The result is the stored HTML's size in bytes, and the body text goes to the
    // pending-text file as it stands.
    const int saved = NoteContent(0, page, kLib1, kNote1);
    EXPECT_EQ(saved, page.html->size());
    EXPECT_EQ(readAll(pending()), *page.body); // no byte-order mark
    EXPECT_TRUE(lastNoteSaveError().isEmpty());

    FakePage reader;
    // Flag 1 loads into a fresh page. The same size comes back, and the stored HTML is handed to
    // loadHtml exactly once.
    EXPECT_EQ(NoteContent(1, reader, kLib1, kNote1), saved);
    EXPECT_EQ(reader.loaded, QList<QByteArray>({*page.html}));
}

TEST_F(NoteContentTest, BlankBodySavesTheDeletionMarker)
{
    FakePage page;
    // An empty body still saves. The pending text is written as an empty file rather than left
    // out, while the result still counts the HTML.
    page.body = QByteArray();
    EXPECT_GT(NoteContent(0, page, kLib1, kNote1), 0);
    ASSERT_TRUE(QFile::exists(pending()));
    EXPECT_EQ(QFileInfo(pending()).size(), 0);
}

TEST_F(NoteContentTest, NothingStoredLeavesTheBrowserUntouched)
{
    FakePage page;
    // First no archive, then an empty archive file. Both load as 0 without any call to loadHtml.
    EXPECT_EQ(NoteContent(1, page, kLib1, kNote1), 0);
    ASSERT_TRUE(writeAll(archive(), QByteArray()));
    EXPECT_EQ(NoteContent(1, page, kLib1, kNote1), 0);
    EXPECT_TRUE(page.loaded.isEmpty());
}

TEST_F(NoteContentTest, DamagedArchiveIsAnErrorAndTheBrowserUntouched)
{
    FakePage page;
    // A valid archive whose entry belongs to kNote2 is as damaged for kNote1 as scrambled bytes
    // that are no ZIP. Both throw FormatError before the page is touched.
    NoteArchive::save(archive(), kNote2, "<HTML>other note</HTML>"); // an entry under another id
    EXPECT_THROW(NoteContent(1, page, kLib1, kNote1), FormatError);
    ASSERT_TRUE(writeAll(archive(), platform::scramble("no zip")));
    EXPECT_THROW(NoteContent(1, page, kLib1, kNote1), FormatError);
    EXPECT_TRUE(page.loaded.isEmpty());
}

TEST_F(NoteContentTest, APageTheBrowserDidNotTakeIsAnError)
{
    FakePage page;
    NoteContent(0, page, kLib1, kNote1);
    // The note is stored, so the only failure left is loadHtml answering false, which surfaces as
    // StorageError.
    page.accepts = false;
    EXPECT_THROW(NoteContent(1, page, kLib1, kNote1), StorageError);
}

TEST_F(NoteContentTest, UnwritableArchiveFailsWithoutPendingText)
{
    FakePage page;
    NoteArchive::save(archive(), kNote1, "<HTML>old</HTML>");
    const QByteArray oldArchive = readAll(archive());
    // The archive's folder vanishes: the write fails.
    storage::initMainPaths(folder.file("gone"));
    // The write fails. The save returns 0 and records an error, and once the paths are restored
    // the old archive reads back byte for byte with no pending text beside it.
    EXPECT_EQ(NoteContent(0, page, kLib1, kNote1), 0);
    EXPECT_FALSE(lastNoteSaveError().isEmpty());
    storage::initMainPaths(folder.path());
    EXPECT_EQ(readAll(archive()), oldArchive);
    EXPECT_FALSE(QFile::exists(pending()));

    // A folder in place of the archive: the rename over it fails, nothing else is written.
    QFile::remove(archive());
    // A directory at the archive's own path.
    QDir().mkpath(archive());
    EXPECT_EQ(NoteContent(0, page, kLib1, kNote1), 0);
    EXPECT_FALSE(QFile::exists(pending()));
}

TEST_F(NoteContentTest, APageTheBrowserCouldNotGiveIsNotSaved)
{
    FakePage page;
    NoteArchive::save(archive(), kNote1, "<HTML>stored</HTML>");
    const QByteArray stored = readAll(archive());
    page.html = std::nullopt; // the browser did not answer in time
    EXPECT_EQ(NoteContent(0, page, kLib1, kNote1), 0);
    page.html = QByteArray(); // an empty page
    // An empty page counts as no page: the result is 0, the archive stays as stored and no pending
    // text appears.
    EXPECT_EQ(NoteContent(0, page, kLib1, kNote1), 0);
    EXPECT_EQ(readAll(archive()), stored);
    EXPECT_FALSE(QFile::exists(pending()));
}

TEST_F(NoteContentTest, BodyTextThatCouldNotBeReadSavesNothing)
{
    FakePage page;
    page.body = std::nullopt;
    // Unreadable body text stops the save before any file is written, yet an error is still
    // recorded.
    EXPECT_EQ(NoteContent(0, page, kLib1, kNote1), 0);
    EXPECT_FALSE(lastNoteSaveError().isEmpty());
    EXPECT_FALSE(QFile::exists(archive()));
    EXPECT_FALSE(QFile::exists(pending()));
}

TEST_F(NoteContentTest, APendingTextThatCannotBeWrittenPutsTheOldArchiveBack)
{
    struct Case {
        const char* what;
        bool hadArchive;
    };
    // Once with an archive to put back, and once where putting back means the archive must be
    // absent again.
    for (const Case c : {Case{"a saved note", true}, Case{"a note never saved", false}}) {
        SCOPED_TRACE(c.what);
        QFile::remove(archive());
        if (c.hadArchive)
            NoteArchive::save(archive(), kNote1, "<HTML>old</HTML>");
        // Read even when no archive exists, so the comparison below covers both cases.
        const QByteArray oldArchive = readAll(archive());
        // A folder in place of the pending text: its rename fails after the archive was replaced.
        QDir().mkpath(pending());
        FakePage page;
        EXPECT_EQ(NoteContent(0, page, kLib1, kNote1), 0);
        EXPECT_FALSE(lastNoteSaveError().isEmpty());
        EXPECT_EQ(QFile::exists(archive()), c.hadArchive);
        EXPECT_EQ(readAll(archive()), oldArchive);
        // The blocking folder stays in place through the save and is removed here so the next case
        // starts clean.
        EXPECT_TRUE(QFileInfo(pending()).isDir());
        QDir(pending()).removeRecursively();
    }
}

TEST_F(NoteContentTest, IdsAreCheckedBeforeAnyFile)
{
    FakePage page;
    // Ids that climb out of the folders throw InvalidIdError for both save and load, and the data
    // and backup folders stay empty.
    EXPECT_THROW(NoteContent(0, page, "../x", kNote1), InvalidIdError);
    EXPECT_THROW(NoteContent(1, page, kLib1, "../../etc"), InvalidIdError);
    EXPECT_TRUE(fileNames(paths().dataDir).isEmpty());
    EXPECT_TRUE(fileNames(paths().backupDir).isEmpty());
    // A flag that is neither 0 nor 1 does nothing and returns 0.
    EXPECT_EQ(NoteContent(7, page, kLib1, kNote1), 0);
}

class NoteContentGuardTest : public MainWindowFixture {};

TEST_F(NoteContentGuardTest, DamagedArchiveLeavesPaintingAndCursorAsTheyWere)
{
    // How a caller opens a note: frozen painting and the busy cursor for the load, both in guards.
    ASSERT_TRUE(writeAll(noteArchivePath(kNote1), platform::scramble("damaged")));
    FakePage page;
    window->show();
    ASSERT_TRUE(window->updatesEnabled());
    try {
        // Both guards live inside the try, so the throw unwinds them. Afterwards painting must be
        // enabled again and no override cursor left.
        const editor::MainRedrawFreeze freeze;
        const BusyCursor busy;
        NoteContent(1, page, kLib1, kNote1);
        FAIL() << "a damaged archive must raise";
    } catch (const FormatError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_TRUE(window->updatesEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

class NoteContentBrowserTest : public StorageFixture {};

TEST_F(NoteContentBrowserTest, RoundTripThroughTheRealBrowser)
{
    platform::NoteBrowser browser;
    browser.resize(400, 300);
    browser.show();
    ASSERT_TRUE(browser.navigateBlank());
    // Design mode on a blank page, with a page written in, so the save reads the live document.
    ASSERT_TRUE(browser.setDesignMode(true));
    ASSERT_TRUE(browser.writePage(QStringLiteral("<HTML><BODY><P>第一行</P><P>second &amp; more</P></BODY></HTML>").toUtf8()));

    const int saved = NoteContent(0, &browser, kLib1, kNote1);
    ASSERT_GT(saved, 0);
    const NoteArchive::Page page = NoteArchive::load(noteArchivePath(kNote1), kNote1);
    // The archive holds exactly the bytes the save counted.
    EXPECT_EQ(page.html.size(), saved);
    EXPECT_TRUE(page.html.contains(QStringLiteral("第一行").toUtf8()));
    const QByteArray text = readAll(pendingTextPath(kLib1, kNote1));
    // The pending text is the rendered text: it starts with the first paragraph and shows &amp; as
    // a plain &.
    EXPECT_TRUE(text.startsWith(QStringLiteral("第一行").toUtf8())) << text.constData();
    EXPECT_TRUE(text.contains("second & more"));

    platform::NoteBrowser other;
    other.show();
    ASSERT_TRUE(other.navigateBlank());
    // A second, blank browser loads the note, and its body text shows the entity decoded again.
    EXPECT_EQ(NoteContent(1, &other, kLib1, kNote1), saved);
    const auto back = other.bodyTextUtf8();
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->contains("second & more"));
}

TEST_F(NoteContentBrowserTest, ANoteHoldingABigPictureShowsAndSavesAsStored)
{
    // A picture of grain, which PNG hardly compresses: megabytes of data address.
    QImage picture(1200, 900, QImage::Format_RGB32);
    // x and y are mixed into every channel so neighbouring pixels differ.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7 + y * 13) % 251, (x * y) % 253, (x ^ y) & 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    const QByteArray address = "data:image/png;base64," + png.toBase64();
    // Over a million bytes, so the page is far larger than its text.
    ASSERT_GT(address.size(), 1'000'000);
    const QByteArray stored = "<html><head></head><body><p>第一行 text</p><p><img src=\"" + address +
                              "\"></p><p>end</p></body></html>";
    NoteArchive::save(noteArchivePath(kNote1), kNote1, stored);

    platform::NoteBrowser browser;
    browser.resize(400, 300);
    browser.show();
    ASSERT_TRUE(browser.navigateBlank());
    ASSERT_TRUE(browser.setDesignMode(true));
    // Loading returns the stored size, and the browser's outerHTML must equal the stored bytes
    // exactly, with nothing added or reordered.
    EXPECT_EQ(NoteContent(1, &browser, kLib1, kNote1), stored.size());
    EXPECT_EQ(browser.outerHtmlUtf8(), stored);
    // Reads the picture's width through script, giving 0 until the image has decoded, so the wait
    // ends only once it shows at 1200 pixels.
    const auto shown = [&] {
        return browser.runScript("var i = document.images[0]; return i.complete ? i.naturalWidth : 0;")
            .value_or(0)
            .toInt();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == 1200; }, 20000));
    // The picture adds no text, and the paragraphs are separated by a blank CRLF line.
    EXPECT_EQ(browser.bodyTextUtf8().value_or(""), QStringLiteral("第一行 text\r\n\r\nend").toUtf8());

    // Saving the loaded page back gives identical bytes, so the big picture survives the round
    // trip unchanged.
    ASSERT_EQ(NoteContent(0, &browser, kLib1, kNote1), stored.size());
    EXPECT_EQ(NoteArchive::load(noteArchivePath(kNote1), kNote1).html, stored);
}
