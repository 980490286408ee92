// Text archives with their bundle in deflate pieces: read by any ZIP reader, merged by rewriting only the
// pieces whose texts changed, and archives of other writers read and written anew.
#include "SearchFixtures.h"

#include "platform/core/ScrambledFile.h"
#include "platform/core/ZipArchive.h"
#include "search/MergePass.h"
#include "search/StoredTextArchive.h"
#include "search/TextMerge.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

using namespace search;
using namespace searchtest;

namespace {

QString noteId(int i) { return QStringLiteral("6%1").arg(i, 17, 10, QLatin1Char('0')); }

// A library of `notes` texts of `bytes` bytes each, different from note to note.
TextArchive library(int notes, int bytes)
{
    TextArchive a;
    for (int i = 0; i < notes; ++i) {
        QByteArray t;
        while (t.size() < bytes)
            t += QStringLiteral("笔记 %1 第 %2 行 text\r\n").arg(i).arg(t.size()).toUtf8();
        a.indexLines.append(indexLine(noteId(i), a.bundle.size() + 1, t.size()));
        a.bundle += t;
    }
    return a;
}

std::vector<QByteArray> storedPieces(const QString& path)
{
    QByteArray zip;
    EXPECT_EQ(platform::readScrambledFile(path, zip), platform::FileReadStatus::Ok);
    const auto raw = platform::readZipEntryRaw(zip, QString::fromLatin1(TextArchive::kBundleEntry), PiecedBundle::kExtraId);
    const auto bundle = PiecedBundle::fromStored(raw);
    std::vector<QByteArray> out;
    if (!bundle) {
        ADD_FAILURE() << "no piece table in " << path.toStdString();
        return out;
    }
    for (const DeflatePiece& p : bundle->pieces)
        out.push_back(p.deflated().toByteArray());
    return out;
}

QByteArray md5(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex(); }

} // namespace

TEST(StoredTextArchive, AMergeKeepsTheDeflatedBytesOfEveryPieceWhoseTextsDidNotChange)
{
    BackupFolder folder;
    // Texts of a little over 30,000 bytes: 7 pieces, the last one short.
    const int perPiece = int(PiecedBundle::kPieceBytes / 30000) + 1;
    const TextArchive start = library(6 * perPiece + 1, 30000);
    folder.writeArchive(kLibA, start);
    const std::vector<QByteArray> before = storedPieces(folder.archivePath(kLibA));
    ASSERT_EQ(before.size(), 7u);

    folder.writePending(kLibA, noteId(2 * perPiece), "saved again"); // in the third piece
    folder.writePending(kLibA, noteId(61), "a new note");             // appended, into the short last piece
    ASSERT_EQ(MergePass(folder.dir(), {}).run().archivesWritten, 1);

    TextMerge expected(start);
    expected.merge(noteId(2 * perPiece), "saved again\r\n");
    expected.merge(noteId(61), "a new note\r\n");
    EXPECT_EQ(folder.readArchive(kLibA), expected.result());

    const std::vector<QByteArray> after = storedPieces(folder.archivePath(kLibA));
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        const bool rewritten = i == 2 || i == after.size() - 1;
        EXPECT_EQ(after[i] == before[i], !rewritten) << "piece " << i;
    }
}

// A file the merge pass wrote is read back with its pieces known to be sound, so the next pass need not
// inflate them to check them; any change to the file after the write, even one that sets its time back,
// and any archive saved without that knowledge, has its pieces checked again.
TEST(StoredTextArchive, OnlyAFileAsThisProcessWroteItCountsAsHavingSoundPieces)
{
    BackupFolder folder;
    const QString path = folder.archivePath(kLibA);
    const TextArchive start = library(20, 30000);
    auto saveSound = [&] { ASSERT_TRUE(StoredTextArchive::fromTexts(start)->save(path)); };
    auto sound = [&] { return StoredTextArchive::load(path).piecesSound; };
    auto rewriteInPlaceKeepingTheTime = [&] {
        // File times come from a clock that ticks every few milliseconds: let it tick past the save.
        QThread::msleep(30);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        const QByteArray bytes = fileBytes(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(bytes), bytes.size());
        f.close();
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };

    saveSound();
    EXPECT_TRUE(sound());
    EXPECT_TRUE(sound()) << "reading changes nothing";

    rewriteInPlaceKeepingTheTime();
    EXPECT_FALSE(sound()) << "rewritten in place, its time set back";

    saveSound();
    const QByteArray written = fileBytes(path);
    ASSERT_TRUE(platform::writeScrambledFile(path, platform::scramble(written)));
    EXPECT_FALSE(sound()) << "replaced by another writer with the same bytes";

    saveSound();
    ASSERT_TRUE(platform::writeScrambledFile(folder.archivePath(kLibB), platform::scramble(written)));
    EXPECT_FALSE(StoredTextArchive::load(folder.archivePath(kLibB)).piecesSound) << "another library's file";

    StoredTextArchive unchecked = *StoredTextArchive::fromTexts(start);
    unchecked.piecesSound = false;
    ASSERT_TRUE(unchecked.save(path));
    EXPECT_FALSE(sound()) << "saved with pieces nobody checked";

    // A pass over its own file keeps every unchanged piece as it was.
    saveSound();
    const std::vector<QByteArray> before = storedPieces(path);
    folder.writePending(kLibA, noteId(3), "saved again");
    ASSERT_EQ(MergePass(folder.dir(), {}).run().archivesWritten, 1);
    EXPECT_TRUE(sound());
    TextMerge expected(start);
    expected.merge(noteId(3), "saved again\r\n");
    EXPECT_EQ(folder.readArchive(kLibA), expected.result());
    const std::vector<QByteArray> after = storedPieces(path);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 1; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << "piece " << i;
}

TEST(StoredTextArchive, ArchivesWithoutAValidPieceTableAreReadAndWrittenAnewInPieces)
{
    const TextArchive start = library(30, 20000);
    const QByteArray plainZip = platform::writeZip({{QString::fromLatin1(TextArchive::kIndexEntry), start.indexText().toUtf8()},
                                                    {QString::fromLatin1(TextArchive::kBundleEntry), start.bundle}});
    // Our own archive with one byte of a piece's deflated data changed: the table no longer holds.
    QByteArray tampered = start.toZip();
    const qsizetype bundleData = tampered.indexOf("txbu.sss") + 8 + 100;
    tampered[bundleData] = char(tampered[bundleData] ^ 0x10);

    const struct {
        const char* what;
        QByteArray zip;
        bool readable;
    } cases[] = {{"another writer's archive", plainZip, true}, {"a table that does not match", tampered, false}};
    for (const auto& c : cases) {
        BackupFolder folder;
        ASSERT_TRUE(platform::writeScrambledFile(folder.archivePath(kLibA), c.zip));
        const auto loaded = StoredTextArchive::load(folder.archivePath(kLibA));
        EXPECT_FALSE(loaded.pieces.has_value()) << c.what;
        folder.writePending(kLibA, noteId(3), "changed");
        MergePass(folder.dir(), {}).run();
        if (c.readable) {
            TextMerge expected(start);
            expected.merge(noteId(3), "changed\r\n");
            EXPECT_EQ(folder.readArchive(kLibA), expected.result()) << c.what;
        }
        EXPECT_FALSE(storedPieces(folder.archivePath(kLibA)).empty()) << c.what;
    }
}

// Python's zipfile, an independent reader, reads both entries of a merged archive and checks their CRC.
TEST(StoredTextArchive, AStandardZipReaderReadsPiecedArchives)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed: the archives are not checked with an independent reader";

    BackupFolder folder;
    folder.writeArchive(kLibA, library(40, 25000));
    folder.writePending(kLibA, noteId(7), "第七 saved again");
    folder.writePending(kLibA, noteId(39), "");
    folder.writePending(kLibA, noteId(90), "new");
    ASSERT_EQ(MergePass(folder.dir(), {}).run().archivesWritten, 1);
    const TextArchive merged = folder.readArchive(kLibA);

    const char* script = R"(
import sys, zipfile, io, hashlib
data = bytes(b ^ int(sys.argv[2]) for b in open(sys.argv[1], 'rb').read())
z = zipfile.ZipFile(io.BytesIO(data))
assert z.testzip() is None
for i in z.infolist():
    print(i.filename, i.compress_type, hashlib.md5(z.read(i)).hexdigest())
)";
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), folder.archivePath(kLibA),
                     QString::number(platform::kScrambleKey)});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QByteArray expected = "titx.sss 8 " + md5(merged.indexText().toUtf8()) + "\ntxbu.sss 8 " + md5(merged.bundle) + "\n";
    EXPECT_EQ(p.readAllStandardOutput(), expected);
}

// The archive is written part by part and scrambled on the way; the file holds exactly the bytes of the
// archive made whole (which every earlier version wrote and read), and Python's zipfile test above reads it.
TEST(StoredTextArchive, AnArchiveWrittenPartByPartIsTheArchiveMadeWholeByteForByte)
{
    BackupFolder folder;
    const StoredTextArchive stored = *StoredTextArchive::fromTexts(library(30, 20000));
    for (int attempt = 0;; ++attempt) {
        const time_t before = time(nullptr); // both carry the time of writing
        QString error;
        ASSERT_TRUE(stored.save(folder.archivePath(kLibA), &error)) << error.toStdString();
        const QByteArray whole = stored.toZip();
        if (time(nullptr) != before && attempt < 3)
            continue;
        QFile file(folder.archivePath(kLibA));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == platform::scramble(whole));
        break;
    }
    const platform::ZipReadResult read = platform::readZip(platform::scramble(fileBytes(folder.archivePath(kLibA))));
    ASSERT_TRUE(read.ok()) << read.message.toStdString();
    EXPECT_EQ(read.entries.at(1).data, library(30, 20000).bundle);
}
