/*
 * Checks the byte scrambling and the functions that write and read scrambled files. scramble XORs
 * each byte with kScrambleKey, so applying it twice restores the input. writeScrambledFile and
 * readScrambledFile store and recover bytes through it, and writeScrambledFileStreamed builds a
 * file from positioned puts. ZIP archives serve as payload, so damage shows up as ZipError values
 * after unscrambling. readScrambledFile itself reports only whether the file was there and
 * readable.
 */
#include "platform/core/ScrambledFile.h"
#include "platform/core/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QByteArray readRaw(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ScrambledFile, ScramblingTwiceGivesTheBytesBack)
{
    // A zero key would leave every byte unchanged, and the later check that each byte differs on
    // disk could not hold.
    static_assert(kScrambleKey != 0);
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QByteArray once = scramble(all);
    ASSERT_EQ(once.size(), all.size());
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(uchar(once[i]), uchar(i ^ kScrambleKey));
    EXPECT_EQ(scramble(once), all);
    EXPECT_TRUE(scramble(QByteArray()).isEmpty());
}

TEST(ScrambledFile, ScrambledZipRoundTripsByteForByte)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("206914691112923006.KUU"));
    const QByteArray html = QStringLiteral("<HTML><BODY><P>笔记</P></BODY></HTML>").toUtf8();
    const QByteArray zip = writeZip({{QStringLiteral("206914691112923006.WEE"), html}});
    ASSERT_FALSE(zip.isEmpty());

    QString error;
    ASSERT_TRUE(writeScrambledFile(path, zip, &error)) << error.toStdString();
    const QByteArray disk = readRaw(path);
    ASSERT_EQ(disk.size(), zip.size());
    for (qsizetype i = 0; i < zip.size(); ++i)
        ASSERT_NE(disk[i], zip[i]) << i; // every byte differs on disk
    // The scrambled bytes no longer parse as ZIP, so the file on disk is not a readable archive.
    EXPECT_FALSE(readZip(disk).ok());

    QByteArray back;
    ASSERT_EQ(readScrambledFile(path, back, &error), FileReadStatus::Ok);
    EXPECT_EQ(back, zip);
    const ZipReadResult r = readZipEntry(back, QStringLiteral("206914691112923006.WEE"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.entries[0].data, html);
}

TEST(ScrambledFile, DamagedArchiveIsRefusedWithTheRightError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("n.KUU"));
    QByteArray page;
    for (int i = 0; i < 50; ++i)
        page += "<P>line of a note page</P>";
    const QByteArray zip = writeZip({{QStringLiteral("n.WEE"), page}});
    QByteArray damaged = zip;
    const qsizetype dataStart = 30 + 5; // local header and name, no extra field
    // The 30 header bytes plus the five-byte name n.WEE put the data at offset 35. Flipping byte
    // 45 damages the deflated page while the directory stays intact.
    damaged[dataStart + 10] = char(damaged[dataStart + 10] ^ 0x3C);
    ASSERT_TRUE(writeScrambledFile(path, damaged));

    QByteArray back;
    // Unscrambling does not look at the content, so the read is Ok; the damage is reported later
    // by the ZIP reader as a damaged entry.
    ASSERT_EQ(readScrambledFile(path, back), FileReadStatus::Ok);
    EXPECT_EQ(readZipEntry(back, QStringLiteral("n.WEE")).error, ZipError::DamagedEntry);

    // An archive that was never scrambled does not read as a ZIP once unscrambled.
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write(zip);
    raw.close();
    // The read XORs the plain archive, which turns its signatures into other bytes.
    ASSERT_EQ(readScrambledFile(path, back), FileReadStatus::Ok);
    EXPECT_EQ(readZip(back).error, ZipError::NotZip);
}

TEST(ScrambledFile, MissingEmptyAndUnreadableAreToldApart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The output starts non-empty to show that each failing or empty read clears it.
    QByteArray out = "stale";
    QString error;
    EXPECT_EQ(readScrambledFile(dir.filePath(QStringLiteral("none.KUU")), out, &error), FileReadStatus::Missing);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(readScrambledFile(dir.filePath(QStringLiteral("no/such/dir.KUU")), out), FileReadStatus::Missing);

    const QString empty = dir.filePath(QStringLiteral("empty.KUU"));
    // Writing empty data creates a zero-length file, which reads as Ok and empty rather than
    // Missing.
    ASSERT_TRUE(writeScrambledFile(empty, QByteArray()));
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    out = "stale";
    EXPECT_EQ(readScrambledFile(empty, out), FileReadStatus::Ok);
    EXPECT_TRUE(out.isEmpty());

    const QString folder = dir.filePath(QStringLiteral("folder.KUU"));
    ASSERT_TRUE(QDir().mkdir(folder));
    out = "stale";
    error.clear();
    // A directory exists but cannot be read as a file, so the result is Unreadable, with a
    // message.
    EXPECT_EQ(readScrambledFile(folder, out, &error), FileReadStatus::Unreadable);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(error.isEmpty());

    // A path through a regular file cannot be reached: it is missing, not unreadable.
    EXPECT_EQ(readScrambledFile(empty + QStringLiteral("/x"), out), FileReadStatus::Missing);
    // Writing onto a directory fails and leaves the directory in place.
    EXPECT_FALSE(writeScrambledFile(folder, QByteArray("x"), &error));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// A file written part by part is scrambled as a whole one is, also where a part is put again, and a
// write that fails leaves the old file as it was.
TEST(ScrambledFile, AFileWrittenPartByPartIsScrambledAsAWholeOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("100000000000000001.BUU"));
    QByteArray plain(3 * 1024 * 1024 + 17, Qt::Uninitialized); // more than the buffer holds
    for (qsizetype i = 0; i < plain.size(); ++i)
        plain[i] = char(i * 131 % 251);
    QByteArray expected = plain;
    // The expected content mirrors the final put, which overwrites bytes 10 to 13.
    expected.replace(10, 4, "HEAD");
    ASSERT_TRUE(writeScrambledFileStreamed(path, [&](const PutBytes& put, QString*) {
        // Parts are 7001 bytes each. For 3145745 bytes that makes 449 full parts and a last one of
        // 2296, and the qMin keeps that last slice inside plain.
        for (qsizetype at = 0; at < plain.size(); at += 7001)
            if (!put(at, QByteArrayView(plain).sliced(at, qMin<qsizetype>(7001, plain.size() - at))))
                return false;
        return put(10, "HEAD"); // a header put again once known
    }));
    // Offsets are positions in the plain data. Since scrambling does not depend on position, the
    // file equals the whole expected content scrambled.
    EXPECT_EQ(readRaw(path), scramble(expected));

    QString error;
    EXPECT_FALSE(writeScrambledFileStreamed(
        path,
        [](const PutBytes& put, QString* why) {
            // Bytes are put before the callback fails, yet the old file must survive.
            put(0, "partial");
            *why = QStringLiteral("cannot be made");
            return false;
        },
        &error));
    // The reason set by the callback is passed out through error.
    EXPECT_EQ(error, QStringLiteral("cannot be made"));
    EXPECT_EQ(readRaw(path), scramble(expected));
    // Listing hidden files too shows that the failed write left no other file in the directory.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("100000000000000001.BUU")}));
}

// A large file is read into memory of its own size in one go; what comes back is the file, to the byte.
TEST(ScrambledFile, ALargeFileReadsBackWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("large.BUU"));
    // The sizes are one below 4 MiB, exactly 4 MiB and well past it: 4194303, 4194304 and 9437189
    // bytes.
    for (const qsizetype size : {qsizetype(4 << 20) - 1, qsizetype(4 << 20), qsizetype(9 << 20) + 5}) {
        QByteArray plain(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            plain[i] = char((i * 7 + i / 4099) & 0xFF);
        ASSERT_TRUE(writeScrambledFile(path, plain));
        QByteArray back;
        ASSERT_EQ(readScrambledFile(path, back), FileReadStatus::Ok);
        // EXPECT_TRUE reports only the size on a mismatch instead of printing both buffers of
        // several megabytes.
        EXPECT_TRUE(back == plain) << size;
    }
}
