// Titles and texts of imported text files, and the question before notes are deleted.
#include "trees/DeletionQuestion.h"
#include "trees/TextImport.h"

#include <gtest/gtest.h>

using namespace trees;

TEST(ImportTitle, LosesFolderLastExtensionAndControlCharacters)
{
    // Only the last extension is dropped, so a.b.txt gives a.b. A dot in a folder name does not
    // count as one, \r, \n, \t and \x01 are removed, and %&#= stays.
    EXPECT_EQ(ImportTitle("/home/u/a.b.txt"), QStringLiteral("a.b"));
    EXPECT_EQ(ImportTitle("/home/u/noext"), QStringLiteral("noext"));
    EXPECT_EQ(ImportTitle("/home/u.d/noext"), QStringLiteral("noext"));
    EXPECT_EQ(ImportTitle(QString::fromUtf8("/x/笔记.log")), QString::fromUtf8("笔记"));
    EXPECT_EQ(ImportTitle(QStringLiteral("/x/a\rb\nc\td\x01.txt")), QStringLiteral("abcd"));
    EXPECT_EQ(ImportTitle("/x/a%&#=b.txt"), QStringLiteral("a%&#=b"));
}

TEST(ImportText, EncodingsAndLineEnds)
{
    EXPECT_EQ(ImportText(""), QString());
    // Every line end becomes \r\n, a lone \r or \n included, and a final \r\n is added when it is
    // missing. Empty input stays empty, and "\r\n" alone is not doubled.
    EXPECT_EQ(ImportText("a\r\nb"), QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(ImportText("a\rb\nc\r\n"), QStringLiteral("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(ImportText("a\n\nb"), QStringLiteral("a\r\n\r\nb\r\n"));
    EXPECT_EQ(ImportText("\r\n"), QStringLiteral("\r\n"));
    // A UTF-8 mark, or a UTF-16 mark in either byte order, chooses the decoding and is itself
    // dropped.
    EXPECT_EQ(ImportText("\xEF\xBB\xBF\xE4\xB8\xAD"), QString::fromUtf8("中\r\n"));
    EXPECT_EQ(ImportText(QByteArray("\xFF\xFE" "a\0\r\0\n\0b\0", 10)), QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(ImportText(QByteArray("\xFE\xFF\0a\0\n\0b", 8)), QStringLiteral("a\r\nb\r\n"));
    // Without a mark the ANSI code page (UTF-8 here) is used.
    EXPECT_EQ(ImportText("\xE4\xB8\xAD"), QString::fromUtf8("中\r\n"));
}

TEST(DeletionQuestion, LayoutAndTitleLimit)
{
    // The question comes first, then \r and the count, shown behind "[library]:" when a library is
    // given; an empty line follows, then one title per \r\n line.
    EXPECT_EQ(DeletionQuestion("Q?", QStringLiteral("Lib"), {"a", "b"}, 2), QStringLiteral("Q?\r[Lib]:2\r\ra\r\nb\r\n"));
    EXPECT_EQ(DeletionQuestion("Q?", std::nullopt, {"a"}, 1), QStringLiteral("Q?\r1\r\ra\r\n"));

    auto titles = [](int n) {
        QStringList t;
        for (int i = 0; i < n; ++i)
            t << QString::number(i);
        return t;
    };
    const QString thirty = DeletionQuestion("Q", std::nullopt, titles(30), 30);
    EXPECT_FALSE(thirty.contains("......"));
    EXPECT_EQ(thirty.count("\r\n"), 30);
    // With 41 titles only the first 30 (0 to 29) are listed, followed by a "......" line, which
    // makes 31 \r\n; 30 titles are still listed in full.
    const QString many = DeletionQuestion("Q", std::nullopt, titles(41), 41);
    EXPECT_TRUE(many.startsWith("Q\r41\r\r"));
    EXPECT_TRUE(many.endsWith("29\r\n......\r\n"));
    EXPECT_EQ(many.count("\r\n"), 31);
}

TEST(DeletionQuestion, KeysSortIgnoringCase)
{
    EXPECT_EQ(SelectionKey("L", "N"), QStringLiteral("L|N"));
    // Keys join library and node with '|' and sort without regard to case, so B|1 comes before b|2
    // and a|9 before B|1.
    EXPECT_EQ(SortedSelectionKeys({"b|2", "a|9", "B|1", "a|1"}), (QStringList{"a|1", "a|9", "B|1", "b|2"}));
}
