// The text archive format: stored texts, the two entries byte for byte, reading and the empty-index rule.
#include "SearchFixtures.h"

#include "platform/core/ScrambledFile.h"
#include "platform/core/ZipArchive.h"
#include "search/StoredText.h"
#include "search/TextArchive.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using search::TextArchive;
using namespace searchtest;

// storedText turns every CR, LF or CR LF into CR LF and ends a non-empty result with CR LF. It
// drops the leading three-byte sequence EF BB BF and cuts the text at its first NUL. A text left
// empty gets no line break added.
TEST(StoredText, NormalisesLinesAndCutsAtNul)
{
    struct Case {
        QByteArray pending;
        QByteArray stored;
    };
    // Traced examples: "a\rb\nc\r\nd" gives four lines, each closed by CR LF. "ab\0cd" keeps only
    // "ab". A NUL in first place leaves nothing, so no CR LF is added either.
    const QList<Case> cases = {
        {"abc", "abc\r\n"},
        {"abc\r\n", "abc\r\n"},
        {"\xEF\xBB\xBF" "abc", "abc\r\n"},
        {"a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd\r\n"},
        {"a\n\nb\n", "a\r\n\r\nb\r\n"},
        {"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87\r\n"}, // two CJK characters: 8 bytes
        {QByteArray("ab\0cd", 5), "ab\r\n"},
        {QByteArray("\0ab", 3), ""},
        {"", ""},
        {"\xEF\xBB\xBF", ""},
        {"\xFF" "a", "\xEF\xBF\xBD" "a\r\n"}, // not UTF-8: stored well-formed
    };
    for (const Case& c : cases)
        EXPECT_EQ(search::storedText(c.pending), c.stored) << c.pending.toHex().toStdString();
    // The size is counted in bytes, not characters: six bytes of text plus CR LF make 8.
    EXPECT_EQ(search::storedText("\xE4\xB8\xAD\xE6\x96\x87").size(), 8);
}

TEST(TextArchive, WritesBothEntriesInOrderByteForByte)
{
    BackupFolder folder;
    TextArchive archive;
    // Starts are 1-based byte offsets into the bundle and lengths are byte counts. "abc\r\n"
    // covers bytes 1 to 5, and the next 8 bytes start at 6.
    archive.indexLines = {indexLine(kNote1, 1, 5), indexLine(kNote2, 6, 8)};
    archive.bundle = QByteArray("abc\r\n") + "\xE4\xB8\xAD\xE6\x96\x87\r\n";
    folder.writeArchive(kLibA, archive);

    const auto entries = zipEntriesOf(folder.archivePath(kLibA));
    ASSERT_EQ(entries.size(), 2);
    // The index entry is written first and the bundle entry second, and no other entry is written.
    EXPECT_EQ(entries[0].first, "titx.sss");
    EXPECT_EQ(entries[0].second, QByteArray("111111111111111111|1|5|||||||||||||||||||\r\n"
                                            "222222222222222222|6|8|||||||||||||||||||\r\n"));
    // 42 bars over two lines means 21 on each. The empty fields after the length are written out
    // in full, not trimmed.
    EXPECT_EQ(entries[0].second.count('|'), 42);
    EXPECT_EQ(entries[1].first, "txbu.sss");
    EXPECT_EQ(entries[1].second, QByteArray("abc\r\n\xE4\xB8\xAD\xE6\x96\x87\r\n"));

    // The file is the ZIP scrambled as a whole with the key, no header.
    QFile raw(folder.archivePath(kLibA));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray head = raw.read(4);
    // Applying scramble to the file's first four bytes gives the ZIP local-header signature. So
    // the same function undoes the scrambling, and the ZIP starts at byte 0.
    EXPECT_EQ(platform::scramble(head), QByteArray("PK\x03\x04"));

    // Reading back gives an archive equal to the one written, in both index lines and bundle
    // bytes.
    EXPECT_EQ(folder.readArchive(kLibA), archive);
}

TEST(TextArchive, EmptyIndexDeletesTheFileInsteadOfWritingIt)
{
    BackupFolder folder;
    TextArchive full;
    full.indexLines = {indexLine(kNote1, 1, 5)};
    full.bundle = "abc\r\n";
    folder.writeArchive(kLibA, full);
    ASSERT_TRUE(QFile::exists(folder.archivePath(kLibA)));

    TextArchive empty;
    // The bundle still holds bytes, yet the empty index alone decides that the file is removed.
    empty.bundle = "left over";
    folder.writeArchive(kLibA, empty);
    EXPECT_FALSE(QFile::exists(folder.archivePath(kLibA)));
    folder.writeArchive(kLibA, empty); // nothing to delete: still fine
}

// load tells four cases apart. A missing file and a zero-byte file both read as Absent. Scrambled
// bytes that are no ZIP read as NotZip. A directory at the path reads as Unreadable and comes with
// a message.
TEST(TextArchive, ReadsMissingEmptyDamagedAndUnreadableFilesApart)
{
    BackupFolder folder;
    EXPECT_EQ(TextArchive::load(folder.archivePath(kLibA)).status, TextArchive::Status::Absent);

    QFile empty(folder.archivePath(kLibB));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(TextArchive::load(folder.archivePath(kLibB)).status, TextArchive::Status::Absent);

    ASSERT_TRUE(platform::writeScrambledFile(folder.archivePath(kLibC), "this is no zip"));
    EXPECT_EQ(TextArchive::load(folder.archivePath(kLibC)).status, TextArchive::Status::NotZip);

    // A folder in the archive's place exists but cannot be read.
    ASSERT_TRUE(QDir().mkpath(folder.archivePath(kNote1)));
    const auto unreadable = TextArchive::load(folder.archivePath(kNote1));
    EXPECT_EQ(unreadable.status, TextArchive::Status::Unreadable);
    EXPECT_FALSE(unreadable.message.isEmpty());
}

TEST(TextArchive, MissingEntriesReadAsEmptyAndDamagedOnesAreTold)
{
    // fromZip takes the plain ZIP bytes. A missing index entry reads as an empty index, and the
    // status is still Loaded.
    const QByteArray onlyBundle = platform::writeZip({{"txbu.sss", "orphan bytes"}});
    const auto a = TextArchive::fromZip(onlyBundle);
    ASSERT_EQ(a.status, TextArchive::Status::Loaded);
    EXPECT_TRUE(a.archive.indexLines.isEmpty());
    EXPECT_EQ(a.archive.bundle, "orphan bytes");

    // Lines split at CR LF, CR or LF.
    const QByteArray mixed = platform::writeZip({{"titx.sss", "a|1|1|\rb|2|1|\nc|3|1|\r\n"}, {"other", "x"}});
    const auto b = TextArchive::fromZip(mixed);
    ASSERT_EQ(b.status, TextArchive::Status::Loaded);
    EXPECT_EQ(b.archive.indexLines, QStringList({"a|1|1|", "b|2|1|", "c|3|1|"}));

    // Damage the deflated data of the index entry (its bytes after the local header).
    QByteArray zip = platform::writeZip({{"titx.sss", QByteArray(2000, 'x')}, {"txbu.sss", "b"}});
    // In a ZIP local header, the name length sits at bytes 26 and 27 and the extra-field length at
    // bytes 28 and 29, both little-endian. The fixed part is 30 bytes long. With the 8-byte name
    // and no extra field, the data starts at 38.
    const int nameLength = uchar(zip[26]) | uchar(zip[27]) << 8;
    const int extraLength = uchar(zip[28]) | uchar(zip[29]) << 8;
    const int dataStart = 30 + nameLength + extraLength;
    // Inverting the first 8 data bytes damages the deflated stream, and reading it gives
    // DamagedEntry rather than NotZip.
    for (int i = dataStart; i < dataStart + 8; ++i)
        zip[i] = char(~zip[i]);
    EXPECT_EQ(TextArchive::fromZip(zip).status, TextArchive::Status::DamagedEntry);
}

TEST(TextArchive, SavingOverAFolderFailsAndIsReported)
{
    BackupFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.archivePath(kLibA)));
    TextArchive archive;
    archive.indexLines = {indexLine(kNote1, 1, 5)};
    archive.bundle = "abc\r\n";
    QString error;
    // save reports failure through its return value and fills the error text when a directory
    // stands at the path.
    EXPECT_FALSE(archive.save(folder.archivePath(kLibA), &error));
    EXPECT_FALSE(error.isEmpty());
    // An archive with no index lines tries to remove the file, and that fails the same way on a
    // directory.
    EXPECT_FALSE(TextArchive().save(folder.archivePath(kLibA), &error)); // nor can it be deleted
}
