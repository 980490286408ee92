// Reading and writing fields of records with "|", "" (= "|") and the record separator.
#include "storage/RecordField.h"

#include <gtest/gtest.h>

using storage::RecordField;

namespace {

struct FieldCase {
    const char* separator;
    const char* record;
    int n;
    const char* value;
    const char* expected;
};

const QString kSep = QString::fromLatin1(storage::kRecordSeparator);

} // namespace

TEST(RecordFieldTest, ReadsAndWritesByTheRules)
{
    const FieldCase cases[] = {
        {"", "11|22|33|", 2, "NULL", "22"},
        {"", "11|22|33|", 3, "NULL", "33"},
        {"", "11|22|33|", 4, "NULL", ""},
        {"", "11|22|33|", 999, "NULL", "33"},
        {"|", "a|b|c", 3, "NULL", "c"},    // the last separator is optional
        {"", "", 1, "NULL", ""},           // no fields
        {"", "", 999, "NULL", ""},
        {"", "|", 1, "NULL", ""},          // one empty field
        {"", "|", 2, "NULL", ""},
        {"", "abc", 1, "NULL", "abc"},     // no separator: the whole record
        {"", "a||c", 2, "NULL", ""},
        {"", "a|", 2, "NULL", ""},
        {"aa", "aaab", 2, "NULL", "ab"},   // occurrences taken from the left
        {"", "a|b\r\nc", 3, "NULL", "c"},  // a line break parts fields too
        {"", "a|b\nc|", 2, "NULL", "b"},
        {"|", "a|b|c", 2, "X", "a|X|c|"},
        {"|", "a|b|c|", 999, "X", "a|b|X|"},
        {"|", "a|b", 7, "X", "a|b|"},      // beyond the record: normalised, unchanged
        {"|", "a|b", 5, "X", "a|b|"},
        {"|", "a|b", 1, "null", "null|b|"}, // only "NULL" reads
        {"", "", 3, "X", ""},
        {"-", "note-entry", 1, "NULL", "note"},
        {"@|$", "id@|$1@|$0@|$@|$", 3, "NULL", "0"},
        {"aB", "1AB2ab3", 2, "NULL", "2"},   // separator letters without case
        {"aB", "1AB2ab3", 2, "X", "1aBXaB3aB"}, // rebuilt with the separator as given
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(RecordField(QString::fromUtf8(c.separator), QString::fromUtf8(c.record), c.n,
                              QString::fromUtf8(c.value)),
                  QString::fromUtf8(c.expected))
            << "separator '" << c.separator << "' record '" << c.record << "' n " << c.n << " value " << c.value;
    }
}

TEST(RecordFieldTest, RecordSeparatorRecordsAreNeverSplitAtTheBar)
{
    const QString xid = "lib" + kSep + "note";
    EXPECT_EQ(RecordField(kSep, xid, 1, "NULL"), "lib");
    EXPECT_EQ(RecordField(kSep, xid, 2, "NULL"), "note");
    EXPECT_EQ(RecordField(kSep, xid, 2, "other"), "lib" + kSep + "other" + kSep);
    // Without a main window the separator is the built-in text.
    EXPECT_EQ(storage::recordSeparator(), kSep);
}

TEST(RecordFieldTest, SplitLinesLikeAStringList)
{
    using storage::splitLines;
    EXPECT_EQ(splitLines(""), QStringList());
    EXPECT_EQ(splitLines("a\r\n"), QStringList({"a"}));
    EXPECT_EQ(splitLines("\r\n\r\n"), QStringList({"", ""}));
    EXPECT_EQ(splitLines("a\rb\nc\r\nd"), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines("a\n\rb"), QStringList({"a", "", "b"}));
}
