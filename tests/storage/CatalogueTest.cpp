// The library catalogue: its file bytes, its records and slices, and the operations on them.
#include "StorageFixture.h"
#include "platform/core/ScrambledFile.h"
#include "platform/core/ZipArchive.h"
#include "storage/Catalogue.h"
#include "storage/CatalogueFile.h"
#include "storage/CatalogueRecord.h"
#include "storage/LibraryIndexLine.h"
#include "storage/StorageError.h"

#include <functional>
#include <vector>

using namespace storage;
using qytest::kLib1;
using qytest::kLib2;
using qytest::kLib3;
using qytest::kNote1;
using qytest::StorageFixture;

namespace {

// Eighteen bars: appended after "id|start|length" they give a record twenty bars in all, so every
// field, the seventeen empty ones included, is followed by a bar.
const QString k18Bars = QString(18, u'|');

// Looks up a ZIP entry by exact name and gives back its bytes, so tests can compare entries one by
// one instead of whole archives.
QByteArray entry(const QByteArray& zip, const char* name)
{
    const platform::ZipReadResult r = platform::readZip(zip);
    for (const auto& e : r.entries) {
        if (e.name == QLatin1String(name))
            return e.data;
    }
    // An absent entry gives a marker text rather than empty bytes, so a missing entry never
    // compares equal to an entry that is present but empty.
    return "<missing>";
}

// Slices stay contiguous and cover the whole text.
void expectContiguous(const Catalogue& c)
{
    // Starts are 1-based. Example: threeLibraries() has starts 1, 2 and 3, each 1 long, so
    // expectedStart runs 1, 2, 3, 4, and 4 - 1 equals the 3 units of indexText.
    int expectedStart = 1;
    for (int i = 0; i < c.libraryCount(); ++i) {
        // Library records follow the reserved lines, so library i is at records[i +
        // kReservedLines]; the tests show the first one at index 5.
        const QString rec = c.records.at(i + Catalogue::kReservedLines);
        EXPECT_EQ(CatalogueRecord::start(rec), expectedStart) << "library " << i;
        expectedStart += CatalogueRecord::length(rec);
    }
    EXPECT_EQ(expectedStart - 1, c.indexText.size());
}

// Each addLibrary appends a one-unit slice, so the result has indexText "   " and slices at 1, 2
// and 3, each 1 long.
Catalogue threeLibraries()
{
    Catalogue c = Catalogue::empty();
    c.addLibrary(kLib1, "one");
    c.addLibrary(kLib2, "two");
    c.addLibrary(kLib3, "three");
    return c;
}

} // namespace

TEST(CatalogueRecordTest, NewRecordHasTwentyFieldsEachFollowedByABar)
{
    // A new record gets the given start and a length of 1.
    const QString rec = CatalogueRecord::make(kLib1, 201);
    EXPECT_EQ(rec, kLib1 + "|201|1" + k18Bars);
    EXPECT_EQ(rec.count(u'|'), 20);
    EXPECT_EQ(CatalogueRecord::libraryId(rec), kLib1);
    EXPECT_EQ(CatalogueRecord::start(rec), 201);
    EXPECT_EQ(CatalogueRecord::length(rec), 1);
    const QString changed = CatalogueRecord::withLength(CatalogueRecord::withStart(rec, 2), 56);
    EXPECT_EQ(changed, kLib1 + "|2|56" + k18Bars);
    // A field that is not a number reads as 0, and so does a field that is missing, as the next
    // line checks.
    EXPECT_EQ(CatalogueRecord::start(kLib1 + "|x|y|"), 0); // not a number reads as 0
    EXPECT_EQ(CatalogueRecord::length(kLib1 + "|1|"), 0);
}

TEST(CatalogueRecordTest, StartAndLengthAreReadInDecimalOnly)
{
    struct Case {
        const char* field;
        int value;
    };
    // Only an optional sign and decimal digits are accepted. Hex prefixes, blanks on either side,
    // an empty field, a lone sign and a value one past the int maximum all read as 0.
    const Case cases[] = {
        {"12", 12}, {"0", 0}, {"007", 7}, {"-3", -3}, {"+4", 4}, {"2147483647", 2147483647},
        {"$A", 0}, {"$a", 0}, {"0xA", 0}, {"0X10", 0}, {"-$A", 0}, {"1A", 0}, {" 5", 0}, {"5 ", 0},
        {"", 0}, {"-", 0}, {"2147483648", 0}, {"\xEF\xBC\x91", 0}, // a full-width digit
    };
    for (const Case& c : cases) {
        const QString field = QString::fromUtf8(c.field);
        SCOPED_TRACE(field.toStdString());
        EXPECT_EQ(CatalogueRecord::number(field), c.value);
        // The same text goes into both the start field and the length field, so one case checks
        // both readers against number().
        const QString record = kLib1 + u'|' + field + u'|' + field + k18Bars;
        EXPECT_EQ(CatalogueRecord::start(record), c.value);
        EXPECT_EQ(CatalogueRecord::length(record), c.value);
    }
    // A slice written "$1" long starting at "$1" is no slice: the library's notes stay out of its search.
    Catalogue c = Catalogue::empty();
    c.addLibrary(kLib1, "one");
    // Both fields read as 0, so the record has no slice and slice(0) is empty.
    c.records[Catalogue::kReservedLines] = kLib1 + "|$1|$1" + k18Bars;
    EXPECT_EQ(c.slice(0), QString());
}

TEST(LibraryIndexLineTest, BuildAndParse)
{
    // Arguments: a title, a note id and two numbers. The line is the title, a marker, the id,
    // eight fields each ending in "@|$" plus a value, the closing marker and a carriage return.
    const QString line = LibraryIndexLine::build("abc", kNote1, 1, 0);
    EXPECT_EQ(line, "abc%&#=" + kNote1 + "@|$1@|$0@|$@|$@|$@|$@|$@|$=#&%\r");
    EXPECT_EQ(line.size(), 56);

    const auto parsed = LibraryIndexLine::parse(line);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->title, "abc");
    EXPECT_EQ(parsed->noteId(), kNote1);
    EXPECT_EQ(parsed->lx(), "1");
    EXPECT_EQ(parsed->imgIn(), "0");
    EXPECT_EQ(parsed->fields.size(), 8);

    // A title holding the marker is cut at the first one; a line without a marker is no note.
    const auto odd = LibraryIndexLine::parse(LibraryIndexLine::build("a%&#=b", kNote1, 100, 55));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->title, "a");
    // A line without the marker parses to nothing.
    EXPECT_FALSE(LibraryIndexLine::parse(" "));
    // Two built lines joined together split back into two notes.
    EXPECT_EQ(LibraryIndexLine::splitSlice(line + LibraryIndexLine::build("d", kNote1, 1, 0)).size(), 2);
}

TEST(CatalogueFileTest, NewCatalogueWithOneLibraryIsByteExact)
{
    Catalogue c = Catalogue::empty();
    c.addLibrary(kLib1, "新库");
    // The archive holds three entries in this order: the captions, the records and the index text.
    const QByteArray zip = CatalogueFile::encode(c);
    const platform::ZipReadResult read = platform::readZip(zip);
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read.entries.size(), 3);
    EXPECT_EQ(read.entries[0].name, "SETKUCp.SET");
    EXPECT_EQ(read.entries[1].name, "SETKUId.SET");
    EXPECT_EQ(read.entries[2].name, "TxtKU1.SET");
    EXPECT_EQ(read.entries[0].data, QStringLiteral("新库\r\n").toUtf8());
    // The records entry has five empty reserved lines and then one line per library. Every line,
    // the last one too, ends in CRLF.
    EXPECT_EQ(read.entries[1].data, ("\r\n\r\n\r\n\r\n\r\n" + kLib1 + "|1|1" + k18Bars + "\r\n").toUtf8());
    // A new library's slice is a single space, so the index text is " ".
    EXPECT_EQ(read.entries[2].data, " ");
    EXPECT_EQ(CatalogueFile::decode(zip), c);
}

TEST(CatalogueFileTest, EmptyCatalogueHasEmptyCaptionsAndFiveReservedLines)
{
    // With no libraries there are no caption lines and the index entry is empty, but the five
    // reserved record lines are still written.
    const QByteArray zip = CatalogueFile::encode(Catalogue::empty());
    EXPECT_EQ(entry(zip, "SETKUCp.SET"), "");
    EXPECT_EQ(entry(zip, "SETKUId.SET"), "\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(entry(zip, "TxtKU1.SET"), "");
    EXPECT_EQ(CatalogueFile::decode(zip), Catalogue::empty());
}

TEST(CatalogueFileTest, TwoLibraryExample)
{
    Catalogue c = Catalogue::empty();
    c.addLibrary(kLib1, "first");
    c.addLibrary(kLib2, "second");
    // Storing a 56-unit line into kLib2, which held "|2|1", keeps its start at 2 and sets its
    // length to 56. kLib1's one-space slice stays as it was.
    c.storeSlice(kLib2, LibraryIndexLine::build("abc", kNote1, 1, 0));
    EXPECT_EQ(c.records[5], kLib1 + "|1|1" + k18Bars);
    EXPECT_EQ(c.records[6], kLib2 + "|2|56" + k18Bars);
    EXPECT_EQ(c.indexText, " " + LibraryIndexLine::build("abc", kNote1, 1, 0));
    EXPECT_EQ(c.slice(0), " ");
    EXPECT_EQ(c.slice(1).size(), 56);
    const QByteArray zip = CatalogueFile::encode(c);
    EXPECT_EQ(entry(zip, "SETKUCp.SET"), "first\r\nsecond\r\n");
    EXPECT_EQ(entry(zip, "TxtKU1.SET"), c.indexText.toUtf8());
}

TEST(CatalogueFileTest, SlicesCountUtf16CodeUnits)
{
    Catalogue c = Catalogue::empty();
    c.addLibrary(kLib1, "one");
    c.addLibrary(kLib2, "two");
    // "笔记" is two code units (six bytes); "𝄞" lies outside the BMP and counts two code units.
    const QString cjk = LibraryIndexLine::build("笔记", kNote1, 1, 0);
    const QString clef = LibraryIndexLine::build("𝄞", kNote1, 1, 0);
    EXPECT_EQ(cjk.size(), 55);
    EXPECT_EQ(clef.size(), 55);
    c.storeSlice(kLib1, cjk);
    c.storeSlice(kLib2, clef);
    EXPECT_EQ(c.records[5], kLib1 + "|1|55" + k18Bars);
    EXPECT_EQ(c.records[6], kLib2 + "|56|55" + k18Bars);
    // After encoding to UTF-8 and decoding again, the slices still cut at the right places.
    const Catalogue back = CatalogueFile::decode(CatalogueFile::encode(c));
    EXPECT_EQ(back.slice(0), cjk);
    EXPECT_EQ(back.slice(1), clef);
    EXPECT_GT(CatalogueFile::encode(c).size(), 0);
}

TEST(CatalogueFileTest, RoundTripKeepsEveryEntryIdentical)
{
    Catalogue c = threeLibraries();
    // A reserved line with its own text has to come back unchanged after decode and encode again.
    c.records[2] = "reserved text kept";
    c.storeSlice(kLib2, LibraryIndexLine::build("x", kNote1, 1, 51));
    const QByteArray zip = CatalogueFile::encode(c);
    const QByteArray again = CatalogueFile::encode(CatalogueFile::decode(zip));
    for (const char* name : {"SETKUCp.SET", "SETKUId.SET", "TxtKU1.SET"})
        EXPECT_EQ(entry(again, name), entry(zip, name)) << name;
}

TEST(CatalogueFileTest, EntryNamesIgnoreCaseAndTheIndexMayBeMissing)
{
    // The entries' names are written in a different letter case from the names encode uses, and
    // there is no index entry at all.
    const QByteArray zip = platform::writeZip({
        {"setkucp.set", "a\r\n"},
        {"SETKUID.SET", ("\r\n\r\n\r\n\r\n\r\n" + kLib1 + "|1|1" + k18Bars + "\r\n").toUtf8()},
    });
    const Catalogue c = CatalogueFile::decode(zip);
    EXPECT_EQ(c.captions, QStringList({"a"}));
    EXPECT_EQ(c.libraryId(0), kLib1);
    EXPECT_EQ(c.indexText, "");

    // An archive without a captions entry cannot be read, and neither can one without a records
    // entry (next line), nor bytes that are no ZIP.
    EXPECT_THROW(CatalogueFile::decode(platform::writeZip({{"SETKUId.SET", "\r\n"}})), FormatError);
    EXPECT_THROW(CatalogueFile::decode(platform::writeZip({{"SETKUCp.SET", "a\r\n"}, {"other", "x"}})), FormatError);
    EXPECT_THROW(CatalogueFile::decode("not a zip"), FormatError);
}

// Bytes that are no UTF-8, in any entry, make the catalogue damaged: read as U+FFFD they would be written
// back as U+FFFD, and the title or record would be lost.
TEST(CatalogueFileTest, AnEntryThatIsNoUtf8TextIsDamaged)
{
    const QByteArray records = ("\r\n\r\n\r\n\r\n\r\n" + kLib1 + "|1|1" + k18Bars + "\r\n").toUtf8();
    const struct {
        QByteArray captions, records, index;
    } cases[] = {
        {"\xC9\xFA\xBB\xEE\r\n", records, " "}, // a caption in GBK
        {"a\r\n", records + "\xFF\r\n", " "},
        {"a\r\n", records, "\xE4\xB8"}, // a cut-off sequence
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.captions + c.records + c.index).toHex().toStdString());
        // The entry names come from the CatalogueFile constants, so each case changes only the
        // bytes of one entry.
        const QByteArray zip = platform::writeZip({
            {QString::fromLatin1(CatalogueFile::kCaptionsEntry), c.captions},
            {QString::fromLatin1(CatalogueFile::kRecordsEntry), c.records},
            {QString::fromLatin1(CatalogueFile::kIndexEntry), c.index},
        });
        EXPECT_THROW(CatalogueFile::decode(zip), FormatError);
    }
}

class CatalogueFileOnDiskTest : public StorageFixture {};

TEST_F(CatalogueFileOnDiskTest, LoadTellsNoCatalogueFromAnUnreadableOne)
{
    const QString path = paths().catalogueFile;
    // A file that does not exist and a file of zero length both read as no catalogue, not as an
    // error.
    EXPECT_FALSE(CatalogueFile::load(path));
    ASSERT_TRUE(writeAll(path, QByteArray()));
    EXPECT_FALSE(CatalogueFile::load(path)); // zero length: no catalogue

    CatalogueFile::save(path, threeLibraries());
    // The ZIP's time stamps may differ by the two seconds DOS time counts in, so compare entries.
    const QByteArray stored = platform::scramble(readAll(path));
    const QByteArray encoded = CatalogueFile::encode(threeLibraries());
    EXPECT_EQ(stored.size(), encoded.size());
    for (const char* name : {"SETKUCp.SET", "SETKUId.SET", "TxtKU1.SET"})
        EXPECT_EQ(entry(stored, name), entry(encoded, name)) << name;
    EXPECT_EQ(*CatalogueFile::load(path), threeLibraries());

    ASSERT_TRUE(writeAll(path, platform::scramble("garbage")));
    // Scrambled bytes that are not a ZIP give FormatError, while a directory at the path gives
    // FileError.
    EXPECT_THROW(CatalogueFile::load(path), FormatError);
    QFile::remove(path);
    QDir().mkpath(path);
    EXPECT_THROW(CatalogueFile::load(path), FileError);
}

TEST(CatalogueTest, AddAppendsRecordSliceAndCaption)
{
    Catalogue c = Catalogue::empty();
    // With 200 units already present, the new library's single space goes at position 201, one
    // past the end.
    c.indexText = QString(200, u'x');
    c.addLibrary(kLib1, "one");
    EXPECT_EQ(c.records.last(), kLib1 + "|201|1" + k18Bars);
    EXPECT_EQ(c.indexText.size(), 201);
    EXPECT_EQ(c.captions, QStringList({"one"}));
}

TEST(CatalogueTest, StoreSliceMovesOnlyLaterStarts)
{
    Catalogue c = threeLibraries();
    const QString before5 = c.records[5];
    // First of three, ten units longer.
    c.storeSlice(kLib1, QString(11, u'a'));
    EXPECT_EQ(c.records[5], kLib1 + "|1|11" + k18Bars);
    EXPECT_EQ(CatalogueRecord::start(c.records[6]), 12);
    EXPECT_EQ(CatalogueRecord::start(c.records[7]), 13);
    EXPECT_EQ(c.indexText, QString(11, u'a') + "  ");
    expectContiguous(c);

    // Same length: only that slice's text changes.
    const QStringList records = c.records;
    c.storeSlice(kLib2, "b");
    EXPECT_EQ(c.records, records);
    EXPECT_EQ(c.indexText, QString(11, u'a') + "b ");

    // The last library: no other record changes.
    c.storeSlice(kLib3, "ccc");
    // Only the last record, at index 7, changes, because no slice follows it.
    EXPECT_EQ(c.records.mid(0, 7), records.mid(0, 7));
    EXPECT_EQ(c.slice(2), "ccc");
    expectContiguous(c);

    // Empty text or unknown id: no change.
    const Catalogue same = c;
    c.storeSlice(kLib1, "");
    c.storeSlice(kNote1, "zzz");
    EXPECT_EQ(c, same);
    (void)before5;
}

TEST(CatalogueTest, StoreSliceOfARecordWithoutValidSliceAppends)
{
    Catalogue c = threeLibraries();
    // A record reading "|0|0" has no slice, so storing appends the text: start 3 + 1 = 4, length
    // 3. kLib2's old space stays in the text and kLib3 still starts at 3.
    c.records[6] = kLib2 + "|0|0" + k18Bars;
    c.storeSlice(kLib2, "new");
    EXPECT_EQ(c.records[6], kLib2 + "|4|3" + k18Bars);
    EXPECT_EQ(c.indexText, "   new");
    EXPECT_EQ(CatalogueRecord::start(c.records[7]), 3); // unchanged

    // Read from an archive without its index text, the record starts beyond it: damaged. Without a
    // slice it gets one.
    Catalogue e = Catalogue::empty();
    e.addLibrary(kLib1, "one");
    e.indexText.clear();
    const Catalogue withoutText = e;
    // Start 1 lies beyond an empty text, so the call throws and leaves the catalogue as it was.
    EXPECT_THROW(e.storeSlice(kLib1, "xy"), FormatError);
    EXPECT_EQ(e, withoutText);
    e.records[5] = kLib1 + "|0|0" + k18Bars;
    e.storeSlice(kLib1, "xy");
    EXPECT_EQ(e.records[5], kLib1 + "|1|2" + k18Bars);
    EXPECT_EQ(e.indexText, "xy");
}

TEST(CatalogueTest, RemoveMovesLaterStartsDown)
{
    Catalogue c = threeLibraries();
    // After these calls the starts are 1, 8 and 48. Removing kLib2 cuts out its 40 units, so kLib3
    // moves from 48 down to 8.
    c.storeSlice(kLib1, QString(7, u'a'));
    c.storeSlice(kLib2, QString(40, u'b'));
    c.storeSlice(kLib3, QString(3, u'c'));
    EXPECT_TRUE(c.removeLibrary(kLib2));
    EXPECT_EQ(c.captions, QStringList({"one", "three"}));
    EXPECT_EQ(c.records.size(), 7);
    EXPECT_EQ(c.records[5], kLib1 + "|1|7" + k18Bars);
    EXPECT_EQ(c.records[6], kLib3 + "|8|3" + k18Bars);
    EXPECT_EQ(c.indexText, QString(7, u'a') + "ccc");
    EXPECT_FALSE(c.removeLibrary(kLib2));

    // Once every library is removed, the records, captions and index text are equal to a new empty
    // catalogue again.
    EXPECT_TRUE(c.removeLibrary(kLib1));
    EXPECT_TRUE(c.removeLibrary(kLib3));
    EXPECT_EQ(c, Catalogue::empty());
}

TEST(CatalogueTest, RetitleFindAndInStep)
{
    Catalogue c = threeLibraries();
    EXPECT_TRUE(c.retitle(kLib2, "zwei"));
    EXPECT_FALSE(c.retitle(kNote1, "x"));
    EXPECT_EQ(c.captions, QStringList({"one", "zwei", "three"}));
    c.addLibrary(kLib2, "duplicate");
    // With two records for the same id, find returns the index of the first one.
    EXPECT_EQ(c.find(kLib2), 1); // the first record of an id counts
    EXPECT_EQ(c.libraryIds(), QStringList({kLib1, kLib2, kLib3, kLib2}));
    EXPECT_NO_THROW(c.requireInStep());
    c.captions.removeLast();
    // requireInStep throws when the captions no longer match the library records one to one, or
    // when the reserved lines are missing, as in a default-constructed Catalogue.
    EXPECT_THROW(c.requireInStep(), FormatError);
    Catalogue noReserved;
    EXPECT_THROW(noReserved.requireInStep(), FormatError);
}

TEST(CatalogueTest, AStartAtTheLargestWholeNumberIsADamagedRecord)
{
    // A stored catalogue whose second record starts at the largest whole number.
    const QByteArray records = "\r\n\r\n\r\n\r\n\r\n" + kLib1.toUtf8() + "|1|1||||||||||||||||||\r\n" +
                               kLib2.toUtf8() + "|2147483647|1||||||||||||||||||\r\n";
    const Catalogue stored = CatalogueFile::decode(platform::writeZip({
        {QString::fromLatin1(CatalogueFile::kCaptionsEntry), "one\r\ntwo\r\n"},
        {QString::fromLatin1(CatalogueFile::kRecordsEntry), records},
        {QString::fromLatin1(CatalogueFile::kIndexEntry), "  "},
    }));
    ASSERT_NO_THROW(stored.requireInStep());

    // Both a longer slice and a slice of the same length throw and change nothing, so the damaged
    // record is caught before any work starts, whatever length is stored.
    for (const QString& slice : {QString("a longer slice"), QString("b")}) {
        Catalogue c = stored;
        EXPECT_THROW(c.storeSlice(kLib1, slice), FormatError);
        EXPECT_EQ(c, stored);
    }
}

TEST(CatalogueTest, ASliceThatRunsPastTheEndIsADamagedRecordAndNothingChanges)
{
    // Library 2's slice runs past the end of the index text "   ", or starts beyond it: whatever is appended
    // or grown later would be taken in as its lines.
    const QString kLib4 = QString(kLib3).replace(0, 2, "99");
    const std::vector<std::pair<const char*, std::function<void(Catalogue&)>>> operations = {
        {"add a library", [&](Catalogue& c) { c.addLibrary(kLib4, "four"); }},
        {"store an earlier slice", [](Catalogue& c) { c.storeSlice(kLib1, "abc"); }},
        {"store its own slice", [](Catalogue& c) { c.storeSlice(kLib2, "x"); }},
        {"store a later slice", [](Catalogue& c) { c.storeSlice(kLib3, "yy"); }},
        {"remove an earlier library", [](Catalogue& c) { c.removeLibrary(kLib1); }},
        {"remove a later library", [](Catalogue& c) { c.removeLibrary(kLib3); }},
    };
    // The index text is "   ", 3 units. "|2|5" ends past it, "|4|1" and "|9|1" start beyond it,
    // and "|4|5" does both.
    for (const QString& fields : {QString("|2|5"), QString("|4|1"), QString("|4|5"), QString("|9|1")}) {
        Catalogue damaged = threeLibraries();
        damaged.records[6] = kLib2 + fields + k18Bars;
        for (const auto& [what, operation] : operations) {
            Catalogue c = damaged;
            EXPECT_THROW(operation(c), FormatError) << fields.toStdString() << ": " << what;
            // Each operation must leave the catalogue exactly as it was, not partly changed.
            EXPECT_EQ(c, damaged) << fields.toStdString() << ": " << what;
        }
    }

    // A slice that ends at the end of the text, one with no length and one with no start are not damaged
    // in this way.
    for (const QString& fields : {QString("|2|2"), QString("|2|0"), QString("|0|5")}) {
        Catalogue c = threeLibraries();
        c.records[6] = kLib2 + fields + k18Bars;
        EXPECT_NO_THROW(c.addLibrary(kLib4, "four")) << fields.toStdString();
        EXPECT_EQ(c.libraryCount(), 4) << fields.toStdString();
    }
}
