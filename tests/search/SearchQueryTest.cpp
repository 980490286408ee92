// The query grammar and the matching rule, as tables.
#include "search/HitKind.h"
#include "search/SearchQuery.h"

#include <gtest/gtest.h>

using namespace search;

// The table shows the grammar: a space anywhere splits on runs of spaces into AllTerms, bars then
// staying inside terms; otherwise a bar splits into AnyTerm with empty pieces dropped; otherwise
// the trimmed query is one term, a tab or U+3000 not counting as a separator.
TEST(SplitQuery, Grammar)
{
    struct Case {
        QString query;
        int mode;
        QStringList terms;
    };
    const QList<Case> cases = {
        {"  Abc \t", OneTerm, {"Abc"}},
        {"alpha beta", AllTerms, {"alpha", "beta"}},
        {"alpha|beta", AnyTerm, {"alpha", "beta"}},
        {"alpha beta|gamma", AllTerms, {"alpha", "beta|gamma"}},
        {"a||b", AnyTerm, {"a", "b"}},
        {"|a|b|", AnyTerm, {"a", "b"}},
        {"|", AnyTerm, {}},
        {"||", AnyTerm, {}},
        {"a   b", AllTerms, {"a", "b"}},
        {"a\tb", OneTerm, {"a\tb"}},
        {QString("a") + QChar(0x3000) + "b", OneTerm, {QString("a") + QChar(0x3000) + "b"}},
        {"", OneTerm, {}},
        {"中文 搜索", AllTerms, {"中文", "搜索"}},
    };
    for (const Case& c : cases) {
        // Prefilled, so the table shows the list is replaced rather than appended to.
        QStringList terms{"stale"};
        EXPECT_EQ(SplitQuery(c.query, terms), c.mode) << c.query.toStdString();
        EXPECT_EQ(terms, c.terms) << c.query.toStdString();
    }
}

TEST(TextMatches, Rule)
{
    struct Case {
        int mode;
        QString text;
        QStringList terms;
        bool matches;
    };
    // Matching ignores case, Ä against ä included, and finds terms inside Chinese text without
    // word breaks; "*" as the first term matches any text, even an empty one, while a later "*"
    // must appear literally; an empty term list matches nothing.
    const QList<Case> cases = {
        {OneTerm, "xxABCxx", {"Abc"}, true},
        {OneTerm, "xxABxx", {"Abc"}, false},
        {AllTerms, "alpha and beta", {"alpha", "beta"}, true},
        {AllTerms, "alpha only", {"alpha", "beta"}, false},
        {AnyTerm, "alpha only", {"alpha", "beta"}, true},
        {AnyTerm, "gamma", {"alpha", "beta"}, false},
        {OneTerm, "", {"*"}, true},
        {AllTerms, "anything", {"*", "zzz"}, true},
        {AllTerms, "a star", {"a", "*"}, false},
        {AllTerms, "a * star", {"a", "*"}, true},
        {OneTerm, "", {"a"}, false},
        {OneTerm, "ÄÖÜ Straße", {"äöü"}, true},
        {OneTerm, "笔记本里的内容", {"里的"}, true},
        {OneTerm, "text", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextMatches(c.mode, c.text, c.terms), c.matches)
            << c.text.toStdString() << " / " << c.terms.join(',').toStdString();
}

TEST(HitKind, RecordAndMessages)
{
    // A kind is stored as a record padded with seven bars, and hitKindOf returns the part before
    // the first bar, or the whole string when there is none.
    EXPECT_EQ(hitKindRecord("xBJx"), "xBJx|||||||");
    EXPECT_EQ(hitKindOf("xBJx|||||||"), "xBJx");
    EXPECT_EQ(hitKindOf("TreeBQ"), "TreeBQ");
    EXPECT_EQ(hitKindMessage("TreeShouCang")->keyName(), "MZShouCang");
    EXPECT_EQ(hitKindMessage("xKU")->keyName(), "MZxKU");
    EXPECT_FALSE(hitKindMessage("other").has_value());
}

// Long texts: a term of several, one enough, is found wherever it lies, across the stretches the matcher
// reads one at a time too, as the plain rule finds it.
TEST(LoweredTextMatcher, LongTextsGiveThePlainRule)
{
    // About 50,000 bytes of filler holding neither term, so only the planted bytes can match;
    // planting lower-case "xyz" against the term "XYZ" tests the case folding, and the empty plant
    // is the case that must not match.
    const QString filler = QStringLiteral("中文 abc ");
    QString base;
    while (base.toUtf8().size() < 50000)
        base += filler;
    const QStringList terms = {QStringLiteral("XYZ"), QStringLiteral("龘龘")};
    const search::LoweredTextMatcher lowered(search::AnyTerm, terms);
    const search::TermMatcher plain(search::AnyTerm, terms);
    const QByteArray baseUtf8 = base.toUtf8();
    for (const QByteArray& planted : {QByteArray("xyz"), QStringLiteral("龘龘").toUtf8(), QByteArray()}) {
        // Just before, at and just after the stretches' ends (at a character's start), and at the end.
        for (qsizetype target : {qsizetype(0), qsizetype(16380), qsizetype(16383), qsizetype(16384),
                                 qsizetype(16386), qsizetype(32767), baseUtf8.size()}) {
            qsizetype at = target;
            // Steps back over UTF-8 continuation bytes (10xxxxxx) so the plant goes in at a
            // character's start; at the very end, index 0 is read instead, so nothing past the
            // data is touched.
            while (at > 0 && (uchar(baseUtf8[at < baseUtf8.size() ? at : 0]) & 0xC0) == 0x80)
                --at;
            const QByteArray utf8 = baseUtf8.left(at) + planted + baseUtf8.mid(at);
            EXPECT_EQ(lowered.matches(utf8), plain.matches(QString::fromUtf8(utf8))) << planted.size() << " at " << at;
            EXPECT_EQ(lowered.matches(utf8), !planted.isEmpty()) << planted.size() << " at " << at;
        }
    }
}
