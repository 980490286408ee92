// Texts kept between searches: used again while the archive is unchanged, read again when it changed.
#include "SearchFixtures.h"

#include "platform/core/ScrambledFile.h"
#include "platform/core/ZipArchive.h"
#include "search/ArchiveGeneration.h"
#include "search/ResidentTexts.h"
#include "storage/StorageError.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace searchtest;
using search::ResidentTexts;

namespace {

// The resident texts are one instance shared by the whole process, so each test starts and ends
// with it emptied; otherwise a copy kept by an earlier test could be handed back.
class ResidentTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        texts.clear();
        write("今天 Budget\r\n");
    }
    void TearDown() override { texts.clear(); }

    // Writes kLibA's archive with the single note kNote1 covering the whole text from byte 1, in
    // place of any earlier archive.
    void write(const QByteArray& text)
    {
        search::TextArchive a;
        a.indexLines = {indexLine(kNote1, 1, text.size())};
        a.bundle = text;
        folder.writeArchive(kLibA, a);
    }
    // Reads through the resident texts, so a call may load or reread the archive; the two
    // bracketed strings let a failed comparison show whether no texts or no line for kNote1 came
    // back.
    QByteArray heldText()
    {
        const auto held = texts.texts(folder.archivePath(kLibA));
        if (!held)
            return "(none)";
        const auto& lines = held->linesOf(kNote1);
        return lines.empty() ? QByteArray("(no line)") : held->text(held->line(lines.front())).toByteArray();
    }

    ResidentTexts& texts = ResidentTexts::instance();
    BackupFolder folder;
};

} // namespace

TEST_F(ResidentTextsTest, KeptWhileUnchangedAndReadAgainAfterAChange)
{
    const QString path = folder.archivePath(kLibA);
    const auto first = texts.texts(path);
    ASSERT_TRUE(first);
    // The copy is held lower-cased, so "budget" is expected where "Budget" was written.
    EXPECT_EQ(heldText(), "今天 budget\r\n");
    EXPECT_EQ(texts.texts(path), first); // the same copy
    // The UTF-8 bytes as written: 6 for the two Chinese characters and 9 for " Budget\r\n", 15 in
    // all.
    EXPECT_EQ(texts.plainBytes(), QByteArray("今天 Budget\r\n").size());

    write("Second TEXT\r\n"); // a new file put in place by a rename
    EXPECT_EQ(heldText(), "second text\r\n");

    // A write the stamp cannot tell (same inode, size and time) is known by the merge worker's generation.
    const auto before = texts.texts(path);
    search::bumpArchiveGeneration(path);
    const auto after = texts.texts(path);
    EXPECT_NE(after, before);
    EXPECT_EQ(texts.texts(path), after);
}

TEST_F(ResidentTextsTest, NothingToSearchInAMissingOrForeignFileAndADamagedOneFails)
{
    const QString path = folder.archivePath(kLibA);
    ASSERT_TRUE(platform::writeScrambledFile(path, "not a zip"));
    // A file that reads but holds no ZIP, and then no file at all, both give no texts rather than
    // an error.
    EXPECT_EQ(texts.texts(path), nullptr);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(texts.texts(path), nullptr);

    QByteArray zip = platform::writeZip({{"titx.sss", QByteArray(4000, 'x')}, {"txbu.sss", "b"}});
    // A ZIP local file header is 30 bytes followed by the name and the extra field, whose lengths
    // are the little-endian words at offsets 26 and 28; start is thus the first byte of the first
    // entry's data, and its first 8 bytes are inverted.
    const int start = 30 + (uchar(zip[26]) | uchar(zip[27]) << 8) + (uchar(zip[28]) | uchar(zip[29]) << 8);
    for (int i = start; i < start + 8; ++i)
        zip[i] = char(~zip[i]);
    ASSERT_TRUE(platform::writeScrambledFile(path, zip));
    EXPECT_THROW(texts.texts(path), storage::FormatError);
    EXPECT_THROW(texts.texts(path), storage::FormatError); // never kept

    write("back\r\n");
    EXPECT_EQ(heldText(), "back\r\n");
}

TEST_F(ResidentTextsTest, OnlyTheCataloguesLibrariesStay)
{
    search::TextArchive b;
    b.indexLines = {indexLine(kNote2, 1, 3)};
    b.bundle = "B\r\n";
    folder.writeArchive(kLibB, b);
    const auto a = texts.texts(folder.archivePath(kLibA));
    ASSERT_TRUE(texts.texts(folder.archivePath(kLibB)));
    const qint64 both = texts.residentBytes();
    // Only kLibA's path stays: kLibB's copy is dropped, so the resident bytes shrink while kLibA's
    // plain bytes and its very copy remain.
    texts.keepOnly({folder.archivePath(kLibA)});
    EXPECT_LT(texts.residentBytes(), both);
    EXPECT_EQ(texts.plainBytes(), QByteArray("今天 Budget\r\n").size());
    EXPECT_EQ(texts.texts(folder.archivePath(kLibA)), a);
}
