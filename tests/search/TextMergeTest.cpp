// Merging texts into an archive in memory: the rule as a table, and the entry model against the
// line-by-line rule on random archives.
#include "SearchFixtures.h"

#include "search/TextMerge.h"
#include "search/DeflatePiece.h"
#include "search/PiecedBundle.h"

#include <gtest/gtest.h>
#include <random>

using search::TextArchive;
using search::TextMerge;
using namespace searchtest;

namespace {

// Texts are laid end to end in the order given, which gives a canonical archive. {"aaa\r\n",
// "bb\r\n"} yields starts 1 and 6 with lengths 5 and 4.
TextArchive archiveOf(const QList<QPair<QString, QByteArray>>& notes)
{
    TextArchive a;
    for (const auto& [id, text] : notes) {
        a.indexLines.append(indexLine(id, a.bundle.size() + 1, text.size()));
        a.bundle += text;
    }
    return a;
}

struct Op {
    QString noteId;
    QByteArray text; // stored form; empty = deletion
};

// The ops are applied in list order to one TextMerge, then its result is taken. Tests run the same
// ops under both strategies and compare.
TextArchive merged(const TextArchive& start, const QList<Op>& ops, TextMerge::Strategy strategy)
{
    TextMerge merge(start, strategy);
    for (const Op& op : ops)
        merge.merge(op.noteId, op.text);
    return merge.result();
}

// The archive's texts in pieces of `perPiece` notes each (so that small archives have several pieces).
search::PiecedBundle piecesOf(const QList<QPair<QString, QByteArray>>& notes, int perPiece)
{
    // One deflater serves every piece. Each finish call closes a piece after perPiece texts, so 5
    // notes with perPiece 2 give pieces of 2, 2 and 1 notes.
    search::PiecedBundle bundle;
    search::PieceDeflater deflater;
    for (qsizetype i = 0; i < notes.size(); i += perPiece) {
        for (qsizetype k = i; k < qMin(notes.size(), i + perPiece); ++k)
            deflater.add(notes.at(k).second);
        bundle.pieces.push_back(deflater.finish());
    }
    return bundle;
}

} // namespace

// Every case must give the expected archive under Auto and under LineByLine alike. A changed text
// keeps its start, and later starts move by the change in length. New notes go at the end. A
// deletion takes out the line and its bytes. Deleting an unknown note or repeating the same text
// leaves the archive equal.
TEST(TextMerge, RuleTable)
{
    const TextArchive two = archiveOf({{kNote1, "aaa\r\n"}, {kNote2, "bb\r\n"}});
    struct Case {
        const char* what;
        TextArchive start;
        QList<Op> ops;
        TextArchive expected;
    };
    const QList<Case> cases = {
        {"first note", TextArchive(), {{kNote1, "abc\r\n"}}, archiveOf({{kNote1, "abc\r\n"}})},
        {"second note appended after the first", archiveOf({{kNote1, "abc\r\n"}}), {{kNote2, "de\r\n"}},
         archiveOf({{kNote1, "abc\r\n"}, {kNote2, "de\r\n"}})},
        {"longer text keeps start, later starts grow", two, {{kNote1, "aaaaaa\r\n"}},
         archiveOf({{kNote1, "aaaaaa\r\n"}, {kNote2, "bb\r\n"}})},
        {"shorter text of the last line", two, {{kNote2, "b\r\n"}}, archiveOf({{kNote1, "aaa\r\n"}, {kNote2, "b\r\n"}})},
        {"deleting the last line", two, {{kNote2, ""}}, archiveOf({{kNote1, "aaa\r\n"}})},
        {"deleting an earlier line moves the later ones down", two, {{kNote1, ""}}, archiveOf({{kNote2, "bb\r\n"}})},
        {"deleting a note without a line changes nothing", two, {{kNote3, ""}}, two},
        {"the same text again changes nothing", two, {{kNote1, "aaa\r\n"}}, two},
        {"deleting everything empties the index", two, {{kNote1, ""}, {kNote2, ""}}, TextArchive()},
        {"two files in order", two, {{kNote3, "c\r\n"}, {kNote1, ""}}, archiveOf({{kNote2, "bb\r\n"}, {kNote3, "c\r\n"}})},
    };
    for (const Case& c : cases) {
        for (auto strategy : {TextMerge::Strategy::Auto, TextMerge::Strategy::LineByLine}) {
            const TextArchive got = merged(c.start, c.ops, strategy);
            EXPECT_EQ(got.indexLines, c.expected.indexLines) << c.what;
            EXPECT_EQ(got.bundle, c.expected.bundle) << c.what;
        }
    }
}

TEST(TextMerge, LinesKeepWhatTheirLaterFieldsHold)
{
    TextArchive a;
    // The field after the length ("x") is carried over unchanged.
    a.indexLines = {kNote1 + "|1|5|x||||||||||||||||||", kNote2 + "|6|4|||||||||||||||||||"};
    a.bundle = "abc\r\nde\r\n";
    ASSERT_TRUE(TextMerge::isCanonical(a));
    const TextArchive got = merged(a, {{kNote1, "abcdef\r\n"}}, TextMerge::Strategy::Auto);
    // Note 1 grows from 5 to 8 bytes, so note 2's start moves from 6 to 9 while its length 4 and
    // its empty fields stay.
    EXPECT_EQ(got.indexLines, QStringList({kNote1 + "|1|8|x||||||||||||||||||", kNote2 + "|9|4|||||||||||||||||||"}));
}

TEST(TextMerge, IndexesThatBreakTheInvariantsAreMergedLineByLine)
{
    // A bundle without an index: new texts go after the bytes no line covers.
    TextArchive orphan;
    orphan.bundle = "xyz";
    EXPECT_FALSE(TextMerge::isCanonical(orphan));
    TextArchive got = merged(orphan, {{kNote1, "abc\r\n"}}, TextMerge::Strategy::Auto);
    // The 3 uncovered bytes stay, so the new text starts at byte 4.
    EXPECT_EQ(got.indexLines, QStringList({indexLine(kNote1, 4, 5)}));
    EXPECT_EQ(got.bundle, "xyzabc\r\n");

    // A start that is no number is 0: the old text is not taken out and later lines are left alone.
    TextArchive odd;
    odd.indexLines = {kNote1 + "|x|5|", kNote2 + "|6|2|"};
    odd.bundle = "abc\r\nd\n";
    EXPECT_FALSE(TextMerge::isCanonical(odd));
    got = merged(odd, {{kNote1, "Q\r\n"}}, TextMerge::Strategy::Auto);
    // Q CR LF is written in front of the old bytes, which all stay. The unparsed start "x" is kept
    // and the length becomes 3. Note 2's start falls by 2, the old length 5 minus the new 3.
    EXPECT_EQ(got.indexLines, QStringList({kNote1 + "|x|3|", kNote2 + "|4|2|"}));
    EXPECT_EQ(got.bundle, "Q\r\nabc\r\nd\n");

    // Duplicate ids break the invariants too.
    TextArchive twice = archiveOf({{kNote1, "a\r\n"}, {kNote1, "b\r\n"}});
    EXPECT_FALSE(TextMerge::isCanonical(twice));

    // Lines that read like an index line but would not be written back as they were read.
    const struct {
        QString line;
        bool canonical;
    } lines[] = {
        {kNote1 + "|1|5|x|", true},
        {kNote1 + "|1|5", false},       // no "|" after the last field
        {kNote1 + "|1|5|x\ry|", false}, // a line break parts fields too
        {kNote1 + "|1|", false},        // two fields
        {kNote1 + "|01|5|", false},     // no plain number
        {kNote1 + "|1||5|", false},
    };
    for (const auto& l : lines) {
        TextArchive a;
        a.indexLines = {l.line, kNote2 + "|6|4|"};
        a.bundle = "abc\r\nde\r\n";
        EXPECT_EQ(TextMerge::isCanonical(a), l.canonical) << qPrintable(l.line);
        const TextArchive byEntries = merged(a, {{kNote1, "Q\r\n"}}, TextMerge::Strategy::Auto);
        const TextArchive byLines = merged(a, {{kNote1, "Q\r\n"}}, TextMerge::Strategy::LineByLine);
        EXPECT_EQ(byEntries.indexLines, byLines.indexLines) << qPrintable(l.line);
        EXPECT_EQ(byEntries.bundle, byLines.bundle) << qPrintable(l.line);
    }
}

// runsPastEnd parses loosely, and a line only counts as running past the end once both start and
// length read as numbers. "|1|10|" ends at byte 10 of 10, while "|2|10|" ends at 11. A missing
// last bar, a leading "+" or a CR between fields still reads. A non-numeric length, a missing
// length or an empty start never counts as past the end.
TEST(TextMerge, ALineRunsPastTheEndByItsStartAndLengthFields)
{
    const struct {
        QString line;
        bool past; // in a bundle of 10 bytes
    } cases[] = {
        {kNote1 + "|1|10|", false}, {kNote1 + "|2|10|", true},  {kNote1 + "|2|10", true},
        {kNote1 + "|+2|10|", true}, {kNote1 + "|2|x|", false},  {kNote1 + "|2\r10|", true},
        {kNote1 + "|2|", false},    {kNote1 + "||10|", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextMerge::runsPastEnd({c.line}, 10), c.past) << qPrintable(c.line);
}

TEST(TextMerge, EntryModelGivesExactlyTheLineByLineResult)
{
    // A fixed seed keeps the 3000 trials the same from run to run, so a failing trial number can
    // be replayed.
    std::mt19937 random(20240601);
    const QStringList ids = {kNote1, kNote2, kNote3, "444444444444444444", "555555555555555555", "666666666666666666"};
    auto text = [&] {
        std::uniform_int_distribution<int> kind(0, 4);
        // One draw in five (kind 0) is an empty text, meaning a deletion. Kind 1 repeats a
        // three-byte sequence to give multi-byte text, and the other kinds use ASCII letters. With
        // n = 0 the text is just CR LF.
        const int k = kind(random);
        if (k == 0)
            return QByteArray();
        QByteArray t;
        const int n = std::uniform_int_distribution<int>(0, 6)(random);
        for (int i = 0; i < n; ++i)
            t += k == 1 ? QByteArray("\xE4\xB8\xAD") : QByteArray(1, char('a' + i));
        return t + "\r\n";
    };
    for (int trial = 0; trial < 3000; ++trial) {
        QList<QPair<QString, QByteArray>> notes;
        for (const QString& id : ids)
            if (random() % 2) {
                QByteArray t = text();
                // Empty texts are left out of the start archive, because an empty text stands for
                // a deletion rather than a stored note.
                if (!t.isEmpty())
                    notes.append({id, t});
            }
        // Shuffling makes the bundle order differ from the order of the ids.
        std::shuffle(notes.begin(), notes.end(), random);
        const TextArchive start = archiveOf(notes);
        ASSERT_TRUE(TextMerge::isCanonical(start));
        QList<Op> ops;
        const int count = std::uniform_int_distribution<int>(1, 5)(random);
        for (int i = 0; i < count; ++i)
            ops.append({ids.at(int(random() % ids.size())), text()});
        const TextArchive a = merged(start, ops, TextMerge::Strategy::Auto);
        const TextArchive b = merged(start, ops, TextMerge::Strategy::LineByLine);
        ASSERT_EQ(a.indexLines, b.indexLines) << "trial " << trial;
        ASSERT_EQ(a.bundle, b.bundle) << "trial " << trial;
    }
}

TEST(TextMerge, MergingOverPiecesGivesTheSameArchiveAndKeepsUntouchedPieces)
{
    std::mt19937 random(20261216);
    const QStringList ids = {kNote1, kNote2, kNote3, "444444444444444444", "555555555555555555", "666666666666666666",
                             "777777777777777777"};
    for (int trial = 0; trial < 500; ++trial) {
        QList<QPair<QString, QByteArray>> notes;
        for (const QString& id : ids)
            if (random() % 3)
                notes.append({id, QByteArray(int(random() % 50) + 2, char('a' + random() % 26)) + "\r\n"});
        std::shuffle(notes.begin(), notes.end(), random);
        // With 1 to 3 notes per piece, even small archives span several pieces.
        const int perPiece = 1 + int(random() % 3);
        const search::PiecedBundle pieces = piecesOf(notes, perPiece);
        QList<Op> ops;
        // Zero ops is allowed, and then the stored archive must equal the start.
        const int count = std::uniform_int_distribution<int>(0, 3)(random);
        for (int i = 0; i < count; ++i)
            ops.append({ids.at(int(random() % ids.size())),
                        random() % 3 ? QByteArray(int(random() % 9), 'x') + "\r\n" : QByteArray()});

        const TextArchive start = archiveOf(notes);
        std::optional<TextMerge> merge = TextMerge::fromPieces(start.indexLines, pieces);
        ASSERT_TRUE(merge);
        // Using pieces is required only when there are notes to put in them.
        if (!notes.isEmpty()) {
            ASSERT_TRUE(merge->usesPieces());
        }
        for (const Op& op : ops)
            merge->merge(op.noteId, op.text);
        const std::optional<search::StoredTextArchive> stored = merge->stored();
        ASSERT_TRUE(stored);
        const TextArchive expected = merged(start, ops, TextMerge::Strategy::LineByLine);
        ASSERT_EQ(stored->indexLines, expected.indexLines) << "trial " << trial;
        // inflateAll returns an optional, so the expected bundle is wrapped before comparing.
        ASSERT_EQ(stored->bundle.inflateAll(), std::optional<QByteArray>(expected.bundle)) << "trial " << trial;

        // A piece none of whose notes changed is written as it was read.
        for (size_t p = 0; p < pieces.pieces.size(); ++p) {
            bool touched = false;
            // Piece p holds notes p * perPiece up to (p + 1) * perPiece - 1. With perPiece 3,
            // piece 1 holds notes 3 to 5.
            for (qsizetype k = qsizetype(p) * perPiece; k < qMin(notes.size(), qsizetype(p + 1) * perPiece); ++k)
                for (const Op& op : ops)
                    touched = touched || op.noteId == notes.at(k).first;
            const bool last = p + 1 == pieces.pieces.size();
            // The last piece and any piece with a changed note are not checked.
            if (touched || last)
                continue;
            bool found = false;
            // The unchanged piece may sit at another index in the stored bundle, so all stored
            // pieces are searched for identical deflated bytes.
            for (const search::DeflatePiece& q : stored->bundle.pieces)
                found = found || q.deflated() == pieces.pieces[p].deflated();
            EXPECT_TRUE(found) << "trial " << trial << " piece " << p;
        }
    }
}

// A text of a piece's size or more stands in a piece of its own, so that saving a short note beside it
// does not compress it again.
TEST(TextMerge, ALongTextKeepsItsPieceWhenANoteBesideItChanges)
{
    // The text is kPieceBytes long plus 2 bytes of CR LF, which is at least a piece's size.
    const QByteArray longText = QByteArray(qsizetype(search::PiecedBundle::kPieceBytes), 'L') + "\r\n";
    const TextArchive start = archiveOf({{kNote1, "short\r\n"}, {kNote2, longText}, {kNote3, "after\r\n"}});
    const std::optional<search::StoredTextArchive> written = search::StoredTextArchive::fromTexts(start);
    ASSERT_TRUE(written);
    // The short note, the long note and the note after it land in three separate pieces.
    ASSERT_EQ(written->bundle.pieces.size(), 3u);
    const search::DeflatePiece& longPiece = written->bundle.pieces[1];
    // The middle piece's size equals the long text's length, so it holds that text alone.
    ASSERT_EQ(longPiece.size, longText.size());

    std::optional<TextMerge> merge = TextMerge::fromPieces(start.indexLines, written->bundle, true);
    ASSERT_TRUE(merge && merge->usesPieces());
    merge->merge(kNote1, "changed\r\n");
    merge->merge(kNote3, "changed too\r\n");
    const std::optional<search::StoredTextArchive> merged = merge->stored();
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->bundle.pieces.size(), 3u);
    // The middle piece's deflated bytes are identical to before, so the long text was not
    // compressed again.
    EXPECT_EQ(merged->bundle.pieces[1].deflated(), longPiece.deflated());
    EXPECT_EQ(merged->bundle.inflateAll(), std::optional<QByteArray>("changed\r\n" + longText + "changed too\r\n"));
}
