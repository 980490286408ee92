// Scrambled files, note archives and pending texts: the bytes on disk and the readers' rules.
#include "StorageFixture.h"
#include "platform/core/ScrambledFile.h"
#include "platform/core/Text.h"
#include "platform/core/ZipArchive.h"
#include "storage/NoteArchive.h"
#include "storage/PendingTextFile.h"
#include "storage/ScrambledFile.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"

#include <zlib.h>

using namespace storage;
using qytest::kLib1;
using qytest::kNote1;
using qytest::kNote2;
using qytest::StorageFixture;

namespace {

// Scrambling XORs each byte with one key, as the byte check below shows, so applying it a second
// time restores the original bytes.
QByteArray unscrambled(const QByteArray& disk) { return platform::scramble(disk); }

// Reads little-endian integers, as ZIP stores them. The caller keeps at + 1 (or at + 3 for u32)
// inside b.
quint16 u16(const QByteArray& b, int at) { return quint8(b[at]) | quint16(quint8(b[at + 1])) << 8; }
quint32 u32(const QByteArray& b, int at) { return u16(b, at) | quint32(u16(b, at + 2)) << 16; }

} // namespace

class ScrambledFileTest : public StorageFixture {};

TEST_F(ScrambledFileTest, SaveThenLoadGivesTheBytesBackAndDiskDiffersInEveryByte)
{
    const QString path = paths().dataDir + "s.bin";
    QByteArray plain;
    // Uses all 256 byte values so that every value passes through the scrambling.
    for (int i = 0; i < 256; ++i)
        plain += char(i);
    QByteArray stream = plain;
    // Mode 2 saves the stream and mode 1 loads it.
    ASSERT_TRUE(ScrambledFile(2, path, stream));
    // Saving scrambles the caller's buffer in place.
    EXPECT_EQ(stream, platform::scramble(plain)); // the caller's stream is left scrambled
    const QByteArray disk = readAll(path);
    ASSERT_EQ(disk.size(), plain.size());
    for (int i = 0; i < plain.size(); ++i)
        ASSERT_EQ(quint8(disk[i]), quint8(plain[i]) ^ platform::kScrambleKey) << i;
    QByteArray loaded;
    ASSERT_TRUE(ScrambledFile(1, path, loaded));
    EXPECT_EQ(loaded, plain);
}

// ScrambledFile reports every failure as false and leaves the stream empty when the file is
// missing. readScrambled returns false for an empty file but throws FileError for a folder.
// writeScrambled also throws FileError when the target folder does not exist.
TEST_F(ScrambledFileTest, MissingEmptyAndUnreadable)
{
    QByteArray stream;
    EXPECT_FALSE(ScrambledFile(1, paths().dataDir + "missing", stream));
    EXPECT_TRUE(stream.isEmpty());
    ASSERT_TRUE(writeAll(paths().dataDir + "empty", QByteArray()));
    EXPECT_FALSE(readScrambled(paths().dataDir + "empty", stream));
    QDir().mkpath(paths().dataDir + "folder.KUU");
    EXPECT_FALSE(ScrambledFile(1, paths().dataDir + "folder.KUU", stream));
    EXPECT_THROW(readScrambled(paths().dataDir + "folder.KUU", stream), FileError);
    EXPECT_THROW(writeScrambled(folder.file("no/such/folder/x"), "x"), FileError);
}

class NoteArchiveTest : public StorageFixture {};

TEST_F(NoteArchiveTest, ArchiveIsAScrambledZipWithOneDeflatedEntry)
{
    const QByteArray html = QStringLiteral("<HTML><BODY>笔记 note</BODY></HTML>").toUtf8();
    const QString path = noteArchivePath(kNote1);
    EXPECT_EQ(path, paths().dataDir + kNote1 + ".KUU");
    NoteArchive::save(path, kNote1, html);

    const QByteArray zip = unscrambled(readAll(path));
    // Local file header: signature, method 8 (deflate), the entry's name, CRC and sizes of the page.
    ASSERT_GE(zip.size(), 30);
    // These are ZIP local header fields: signature at 0, compression method at 8 (8 = deflate),
    // CRC-32 of the uncompressed page at 14, name length at 26, and the name from 30.
    EXPECT_EQ(u32(zip, 0), 0x04034b50u);
    EXPECT_EQ(u16(zip, 8), 8);
    const int nameLength = u16(zip, 26);
    // The entry is named after the note id plus ".WEE".
    EXPECT_EQ(zip.mid(30, nameLength), (kNote1 + ".WEE").toLatin1());
    EXPECT_EQ(u32(zip, 14), quint32(crc32(0, reinterpret_cast<const Bytef*>(html.constData()), uInt(html.size()))));
    const platform::ZipReadResult read = platform::readZip(zip);
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read.entries.size(), 1);
    EXPECT_EQ(read.entries[0].name, kNote1 + ".WEE");
    EXPECT_EQ(read.entries[0].data, html); // UTF-8, no mark

    // load reports that a page is stored, with its bytes and their uncompressed length.
    const NoteArchive::Page page = NoteArchive::load(path, kNote1);
    EXPECT_TRUE(page.stored);
    EXPECT_EQ(page.html, html);
    EXPECT_EQ(page.uncompressedSize, html.size());
}

// Only a missing file or an empty one means nothing is stored, without an exception. A foreign
// entry, bytes that are not a ZIP, a truncated archive or a damaged deflate stream throw
// FormatError. A folder at the path throws FileError.
TEST_F(NoteArchiveTest, NothingStoredIsToldApartFromDamage)
{
    const QString path = noteArchivePath(kNote1);
    EXPECT_FALSE(NoteArchive::load(path, kNote1).stored); // missing
    ASSERT_TRUE(writeAll(path, QByteArray()));
    EXPECT_FALSE(NoteArchive::load(path, kNote1).stored); // zero length

    // Another note's entry, no ZIP at all, a truncated archive, data that does not inflate: errors.
    NoteArchive::save(path, kNote2, "<HTML></HTML>");
    EXPECT_THROW(NoteArchive::load(path, kNote1), FormatError);
    ASSERT_TRUE(writeAll(path, platform::scramble("this is no zip archive")));
    EXPECT_THROW(NoteArchive::load(path, kNote1), FormatError);

    const QByteArray html(4000, 'a');
    NoteArchive::save(path, kNote1, html);
    QByteArray zip = unscrambled(readAll(path));
    // Keeping only the first half drops the end of the archive, where ZIP keeps its central
    // directory.
    ASSERT_TRUE(writeAll(path, platform::scramble(zip.left(zip.size() / 2))));
    EXPECT_THROW(NoteArchive::load(path, kNote1), FormatError);
    // The data starts after the 30-byte header, the name (18-digit id + ".WEE" = 22 bytes) and the
    // extra field whose length is at offset 28. Adding 2 lands the 0xFF inside the deflated
    // stream.
    zip[30 + u16(zip, 26) + u16(zip, 28) + 2] = char(0xFF); // inside the deflated data
    ASSERT_TRUE(writeAll(path, platform::scramble(zip)));
    EXPECT_THROW(NoteArchive::load(path, kNote1), FormatError);

    QFile::remove(path);
    QDir().mkpath(path);
    EXPECT_THROW(NoteArchive::load(path, kNote1), FileError);
}

// The entry name is matched without regard to letter case, so ".wee" is found too.
TEST_F(NoteArchiveTest, EntryNameWithOtherLetterCaseIsFound)
{
    const QString path = noteArchivePath(kNote1);
    const QByteArray zip = platform::writeZip({platform::ZipEntry{kNote1 + ".wee", "<HTML>x</HTML>"}});
    ASSERT_TRUE(writeAll(path, platform::scramble(zip)));
    EXPECT_EQ(NoteArchive::load(path, kNote1).html, "<HTML>x</HTML>");
}

// Every path builder first checks its ids and throws InvalidIdError for empty, short, slashed or
// relative ones. A pending text is named "<library>-<note>.BUN" in the backup folder, and a text
// archive is named "<library>.BUU".
TEST_F(NoteArchiveTest, PathsAreBuiltOnlyFromIds)
{
    EXPECT_THROW(noteArchivePath("../../etc/x"), InvalidIdError);
    EXPECT_THROW(noteArchivePath(""), InvalidIdError);
    EXPECT_THROW(libraryTreePath("1234"), InvalidIdError);
    EXPECT_THROW(pendingTextPath(kLib1, "../" + kNote1), InvalidIdError);
    EXPECT_THROW(textArchivePath(kLib1 + "/"), InvalidIdError);
    EXPECT_EQ(pendingTextPath(kLib1, kNote1), paths().backupDir + kLib1 + "-" + kNote1 + ".BUN");
    EXPECT_EQ(textArchivePath(kLib1), paths().backupDir + kLib1 + ".BUU");
}

class PendingTextFileTest : public StorageFixture {};

// A UTF-8 byte order mark is added, and each lone CR or LF becomes CRLF. A final CRLF is added
// unless the text already ends with one, as "a\rb\nc\r\n" shows.
TEST_F(PendingTextFileTest, ContentOfANewNote)
{
    EXPECT_EQ(PendingTextFile::createdContent("first\r\nsecond"),
              QByteArray::fromHex("efbbbf66697273740d0a7365636f6e640d0a"));
    EXPECT_EQ(PendingTextFile::createdContent("a\rb\nc\r\n"), QByteArray("\xEF\xBB\xBF" "a\r\nb\r\nc\r\n"));
    EXPECT_EQ(PendingTextFile::createdContent("汉"), QByteArray("\xEF\xBB\xBF\xE6\xB1\x89\r\n"));
}

TEST_F(PendingTextFileTest, WritesThroughATemporaryNameTheWorkerNeverLists)
{
    const QString path = pendingTextPath(kLib1, kNote1);
    const QString temp = PendingTextFile::tempPath(path);
    // The temporary name matches neither "*.BUN" nor "*.bun", so listing by that mask never picks
    // up a half-written file.
    EXPECT_FALSE(platform::maskMatches("*.BUN", QFileInfo(temp).fileName()));
    EXPECT_FALSE(platform::maskMatches("*.bun", QFileInfo(temp).fileName()));

    // write stores the bytes as given, with no byte order mark added.
    PendingTextFile::write(path, "text without mark");
    EXPECT_EQ(readAll(path), "text without mark");
    // The deletion marker is a zero-length file at the pending text's own path.
    PendingTextFile::writeDeletionMarker(path);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    // Only the final name is left, so no temporary remains after either write.
    EXPECT_EQ(fileNames(paths().backupDir), QStringList({QFileInfo(path).fileName()}));
}

TEST_F(PendingTextFileTest, FailedWriteRaisesAndKeepsTheOldText)
{
    const QString path = pendingTextPath(kLib1, kNote1);
    PendingTextFile::write(path, "old");
    // A folder in the way makes the temporary file impossible to create. The existing file
    // therefore stays untouched and still holds "old".
    QDir().mkpath(PendingTextFile::tempPath(path)); // the temporary name cannot be created
    EXPECT_THROW(PendingTextFile::write(path, "new"), FileError);
    EXPECT_EQ(readAll(path), "old");
}
