// The search over the catalogue's libraries and their text archives, on a small fixture.
#include "SearchFixtures.h"

#include "platform/core/ScrambledFile.h"
#include "platform/core/Text.h"
#include "platform/core/ZipArchive.h"
#include "search/LibrarySearch.h"
#include "search/SearchQuery.h"
#include "storage/StorageError.h"

#include <QFile>
#include <gtest/gtest.h>

using search::SearchHit;
using namespace searchtest;

namespace {

// Records every hit in order. stopRequested turns true once stopAfter hits are held, and a
// negative stopAfter never stops, so a test can end the search after a chosen number of rows.
class CollectingSink : public search::SearchSink {
public:
    QList<SearchHit> hits;
    int stopAfter = -1; // stop once this many rows were added
    void addHit(const SearchHit& hit) override { hits.append(hit); }
    bool stopRequested() override { return stopAfter >= 0 && hits.size() >= stopAfter; }
};

// Builds a zip whose first stored entry is damaged. 30 is the fixed length of a zip local file
// header, and the 16-bit little-endian values at offsets 26 and 28 are its name and extra-field
// lengths, so start is where that entry's data begins. Inverting its first 8 bytes leaves the
// header and directory untouched; the tests expect reading the entry to raise
// storage::FormatError.
QByteArray damagedZip()
{
    QByteArray zip = platform::writeZip({{"titx.sss", QByteArray(4000, 'x')}, {"txbu.sss", "b"}});
    const int start = 30 + (uchar(zip[26]) | uchar(zip[27]) << 8) + (uchar(zip[28]) | uchar(zip[29]) << 8);
    for (int i = start; i < start + 8; ++i)
        zip[i] = char(~zip[i]);
    return zip;
}

const QString kNote4 = QStringLiteral("444444444444444444");
const QString kNote5 = QStringLiteral("555555555555555555");

class LibrarySearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalogue = folder.dir() + "catalogue.KUU";
        // Library A: Chinese titles (slice positions count UTF-16 code units); B: an icon, the recycle
        // bin, a title holding the marker; C: never saved.
        writeCatalogue(catalogue,
                       {{"工作笔记", kLibA,
                         sliceLine("会议记录", kNote1) + sliceLine("周报", kNote2) + sliceLine("", kNote5)},
                        {"Private", kLibB,
                         sliceLine("Shopping", kNote3, 100, 55) + sliceLine("Title %&#= inside", kNote4)},
                        {"Empty budget", kLibC, " "}});
        search::TextArchive a;
        // add appends a text to the bundle and writes an index line for it with a 1-based start.
        // The first text starts at 1, and after library A's 23-byte first text the next one starts
        // at 24.
        auto add = [](search::TextArchive& archive, const QString& id, const QByteArray& text) {
            archive.indexLines.append(indexLine(id, archive.bundle.size() + 1, text.size()));
            archive.bundle += text;
        };
        add(a, kNote1, "今天讨论了预算\r\n");
        add(a, kNote2, "本周完成了搜索功能，预算\r\n");
        add(a, kNote5, "untitled budget\r\n");
        // No archive is written for kLibC.
        folder.writeArchive(kLibA, a);
        search::TextArchive b;
        add(b, kNote3, "milk and Budget\r\n");
        add(b, kNote4, "nothing\r\n");
        folder.writeArchive(kLibB, b);
    }

    // SplitQuery turns the query into terms and a mode, which are passed on with the type. The
    // sink collects rows until stopAfter is reached.
    QList<SearchHit> run(int type, const QString& query, int stopAfter = -1)
    {
        QStringList terms;
        const int mode = search::SplitQuery(query, terms);
        CollectingSink sink;
        sink.stopAfter = stopAfter;
        search::SearchAllLibraries(type, terms, mode, sink, {catalogue, folder.dir()});
        return sink.hits;
    }

    // Each hit becomes its kind, the last character of its library and note ids, and its caption,
    // which keeps the expected rows short.
    static QStringList rows(const QList<SearchHit>& hits)
    {
        QStringList out;
        for (const SearchHit& h : hits)
            out.append(h.kind + " " + h.xid.right(1) + " " + h.id.right(1) + " " + h.cap);
        return out;
    }

    BackupFolder folder;
    QString catalogue;
};

} // namespace

TEST_F(LibrarySearchTest, TitlesAndTexts)
{
    // Type 0 compares titles only: 周报 is note 2's title, while 预算 appears only in texts.
    EXPECT_EQ(rows(run(0, "周报")), QStringList({"xBJ 1 2 周报"}));
    EXPECT_EQ(rows(run(0, "预算")), QStringList());
    // Type 1: a note whose title matches gives one title row and no text test.
    EXPECT_EQ(rows(run(1, "预算")), QStringList({"xBJx 1 1 会议记录", "xBJx 1 2 周报"}));
    // '|' separates alternatives. Note 2 matches by title, and note 3's text 'Budget' matches
    // 'budget' regardless of case. The caption 'Empty budget' yields nothing because library C has
    // no archive, and note 5's 'untitled budget' yields nothing because its title is empty.
    EXPECT_EQ(rows(run(1, "budget|周报")), QStringList({"xBJ 1 2 周报", "xBJx 2 3 Shopping"}));
    // Space-separated terms must all occur, and only note 2's text holds both.
    EXPECT_EQ(rows(run(1, "搜索 预算")), QStringList({"xBJx 1 2 周报"}));
    // Any other type searches titles only.
    EXPECT_EQ(rows(run(-1, "预算")), QStringList());
}

TEST_F(LibrarySearchTest, RowsCarryTheLineFields)
{
    const auto hits = run(1, "milk");
    ASSERT_EQ(hits.size(), 1);
    // lx and imgIn come from the slice line's fields, set to 100 and 55 in SetUp, and the kind
    // marks a text match.
    EXPECT_EQ(hits[0], (SearchHit{kLibB, kNote3, 100, "Shopping", 55, "xBJx"}));
    // The title ends at the first marker; the fields are read from what follows it.
    const auto marked = run(0, "title");
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(marked[0].cap, "Title ");
    // The marker inside the title cuts the line before the fields sliceLine wrote, so lx takes its
    // default of 1.
    EXPECT_EQ(marked[0].lx, 1);
}

TEST_F(LibrarySearchTest, AMatchingCaptionListsEveryUsableLineWithoutOpeningTheArchive)
{
    ASSERT_TRUE(platform::writeScrambledFile(folder.archivePath(kLibB), damagedZip()));
    // The archive is damaged, yet no error is raised, so a caption match lists the slice lines
    // without reading the archive.
    EXPECT_EQ(rows(run(1, "privat")), QStringList({"xKU 2 3 Shopping", "xKU 2 4 Title "}));
    // A never-saved library gives nothing even when its caption matches.
    EXPECT_EQ(rows(run(0, "empty")), QStringList());
    // '*' matches every caption. Note 5 is absent because its empty title makes its line unusable,
    // and library C gives nothing.
    EXPECT_EQ(rows(run(0, "*")), QStringList({"xKU 1 1 会议记录", "xKU 1 2 周报", "xKU 2 3 Shopping",
                                              "xKU 2 4 Title "}));
}

TEST_F(LibrarySearchTest, ErrorsEndTheSearchAndKeepTheRowsFound)
{
    // A damaged entry in the second library's archive: the first library's rows stay.
    ASSERT_TRUE(platform::writeScrambledFile(folder.archivePath(kLibB), damagedZip()));
    QStringList terms{"预算"};
    // The search is called directly rather than through run, so the sink's rows can still be
    // checked after the throw.
    CollectingSink sink;
    // Library A is searched first and delivers its two rows; reading B's damaged entry then throws
    // and ends the search.
    EXPECT_THROW(search::SearchAllLibraries(1, terms, 0, sink, {catalogue, folder.dir()}), storage::FormatError);
    EXPECT_EQ(rows(sink.hits), QStringList({"xBJx 1 1 会议记录", "xBJx 1 2 周报"}));

    // A start that is no number in a line of a tested note.
    search::TextArchive b;
    // Note 3's title does not match, so its text is read, and the start 'x' raises ConvertError
    // after library A's two rows were delivered.
    b.indexLines = {kNote3 + "|x|5|"};
    b.bundle = "milk\n";
    folder.writeArchive(kLibB, b);
    CollectingSink second;
    EXPECT_THROW(search::SearchAllLibraries(1, terms, 0, second, {catalogue, folder.dir()}), platform::ConvertError);
    EXPECT_EQ(second.hits.size(), 2);
}

TEST_F(LibrarySearchTest, ArchivesMissingOrNotZipAreSkippedSilently)
{
    ASSERT_TRUE(QFile::remove(folder.archivePath(kLibA)));
    ASSERT_TRUE(platform::writeScrambledFile(folder.archivePath(kLibB), "garbage"));
    // A missing archive and one that is not a zip raise nothing, so only note 2's title match
    // remains.
    EXPECT_EQ(rows(run(1, "周报|budget|预算")), QStringList({"xBJ 1 2 周报"}));
}

TEST_F(LibrarySearchTest, IndexSlicesAndDuplicateLines)
{
    search::TextArchive b;
    // Note 3 gets three lines and note 4 one: start 0, a length past the end, a start past the
    // end, and a negative start.
    b.indexLines = {kNote3 + "|0|4|", kNote3 + "|1|999|", kNote4 + "|100|5|", kNote3 + "|-5|2|"};
    b.bundle = "milk Budget";
    folder.writeArchive(kLibB, b);
    // Start 0 reads from the first byte, a length past the end stops there, a start past the end is empty.
    EXPECT_EQ(rows(run(1, "mi")), QStringList({"xBJx 2 3 Shopping", "xBJx 2 3 Shopping", "xBJx 2 3 Shopping"}));
    // The -5 line yields only the two bytes 'mi', so 'mil' drops it.
    EXPECT_EQ(rows(run(1, "mil")), QStringList({"xBJx 2 3 Shopping", "xBJx 2 3 Shopping"}));
    // A note with an empty title is never found, whatever its text.
    EXPECT_EQ(rows(run(1, "budget")), QStringList({"xBJx 2 3 Shopping"}));
}

TEST_F(LibrarySearchTest, StopEndsTheSearchAfterTheRowThatDeliveredIt)
{
    // With stopAfter 1 the search ends right after the first row, for caption rows and text rows
    // alike.
    EXPECT_EQ(rows(run(0, "*", 1)), QStringList({"xKU 1 1 会议记录"}));
    EXPECT_EQ(rows(run(1, "预算", 1)), QStringList({"xBJx 1 1 会议记录"}));
}

TEST_F(LibrarySearchTest, NoCatalogueOrADamagedOneGivesNoRows)
{
    const QString saved = catalogue;
    catalogue = folder.dir() + "missing.KUU";
    // A missing catalogue, one that is not a zip and an empty file each give no rows and no
    // exception.
    EXPECT_TRUE(run(0, "*").isEmpty());
    catalogue = folder.dir() + "garbage.KUU";
    ASSERT_TRUE(platform::writeScrambledFile(catalogue, "not a zip"));
    EXPECT_TRUE(run(0, "*").isEmpty());
    catalogue = folder.dir() + "empty.KUU";
    QFile f(catalogue);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(run(0, "*").isEmpty());
    catalogue = saved;
}

TEST_F(LibrarySearchTest, RecordsShorterThanTheCaptionsGiveNoRows)
{
    const QString slice = sliceLine("abc", kNote1);
    // Builds a catalogue zip by hand: two caption lines, an id record for kLibA after five empty
    // lines that holds 1 and the slice text's length, and the slice text itself.
    const QByteArray zip = platform::writeZip({
        {"setkucp.set", "one\r\ntwo\r\n"},
        {"SETKUId.SET", ("\r\n\r\n\r\n\r\n\r\n" + kLibA + "|1|" + QString::number(slice.size()) + "|\r\n").toUtf8()},
        {"TxtKU1.SET", slice.toUtf8()},
    });
    ASSERT_TRUE(platform::writeScrambledFile(catalogue, zip));
    // Only the one id record yields a row, with the title from its slice text.
    EXPECT_EQ(rows(run(0, "*")), QStringList({"xKU 1 1 abc"}));
    EXPECT_EQ(rows(run(0, "abc")), QStringList({"xBJ 1 1 abc"}));
}

TEST(SliceLine, Parsing)
{
    struct Case {
        QString line;
        bool usable;
        QString title, noteId;
        int lx, imgIn;
    };
    // Fields after the note id are separated by '@|$'. A missing or non-numeric field leaves lx at
    // 1 and imgIn at 0. A text after the marker that is no id gives an empty noteId but the line
    // stays usable. An empty title, a blank line or a missing marker makes the line unusable.
    const QList<Case> cases = {
        {"abc%&#=" + kNote1 + "@|$1@|$0@|$@|$@|$@|$@|$@|$=#&%", true, "abc", kNote1, 1, 0},
        {"abc%&#=" + kNote1 + "@|$100@|$57@|$@|$@|$@|$@|$@|$=#&%", true, "abc", kNote1, 100, 57},
        {"abc%&#=" + kNote1 + "@|$x@|$@|$=#&%", true, "abc", kNote1, 1, 0},
        {"abc%&#=" + kNote1 + "=#&%", true, "abc", kNote1, 1, 0},
        {"abc%&#=x", true, "abc", "", 1, 0},
        {"%&#=" + kNote1 + "@|$1@|$0@|$=#&%", false, "", "", 0, 0},
        {" ", false, "", "", 0, 0},
        {"no marker", false, "", "", 0, 0},
    };
    for (const Case& c : cases) {
        const auto parsed = search::parseSliceLine(c.line);
        ASSERT_EQ(parsed.has_value(), c.usable) << c.line.toStdString();
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->title, c.title);
        EXPECT_EQ(parsed->noteId, c.noteId) << c.line.toStdString();
        EXPECT_EQ(parsed->lx, c.lx);
        EXPECT_EQ(parsed->imgIn, c.imgIn);
    }
}

TEST_F(LibrarySearchTest, ChangedFilesAreReadAgainBetweenSearches)
{
    EXPECT_EQ(rows(run(1, "milk")), QStringList({"xBJx 2 3 Shopping"}));
    // The archive replaced: its new texts are searched.
    search::TextArchive b;
    // The starts and lengths match the new bundle: 'CHEESE\r\n' is bytes 1 to 8 and 'MILK\r\n'
    // bytes 9 to 14.
    b.indexLines = {indexLine(kNote3, 1, 8), indexLine(kNote4, 9, 6)};
    b.bundle = "CHEESE\r\nMILK\r\n";
    folder.writeArchive(kLibB, b);
    // The old 'milk' text is gone and nothing matches, so the search read the replaced archive
    // rather than the old one.
    EXPECT_EQ(rows(run(1, "milk")), QStringList());
    EXPECT_EQ(rows(run(1, "cheese")), QStringList({"xBJx 2 3 Shopping"}));
    // The catalogue replaced: the new captions and titles are searched.
    writeCatalogue(catalogue, {{"Cheese farm", kLibB, sliceLine("Cows", kNote3)}});
    // The new caption 'Cheese farm' matches 'cheese', giving a caption row for its one line.
    EXPECT_EQ(rows(run(1, "cheese")), QStringList({"xKU 2 3 Cows"}));
    writeCatalogue(catalogue, {{"Farm", kLibB, sliceLine("Cows", kNote4)}});
    // Note 4 now has a plain title, and its 'MILK' text matches 'milk' regardless of case.
    EXPECT_EQ(rows(run(1, "milk")), QStringList({"xBJx 2 4 Cows"}));
}
