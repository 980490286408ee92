// One merge pass over a BackupDir: groups by library, writes each archive once, removes merged pending
// files only after their archive, and leaves everything it cannot finish for a later pass.
#include "SearchFixtures.h"

#include "search/MergePass.h"
#include "platform/core/ScrambledFile.h"
#include "search/ArchiveGeneration.h"
#include "search/PendingFile.h"
#include "search/TextArchiveSalvage.h"
#include "search/TextMerge.h"
#include "platform/core/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using search::MergePass;
using search::TextArchive;
using namespace searchtest;

namespace {

// Builds one pass over the fixture folder's directory and runs it. Hooks and the stop callback
// default to empty, so a test that passes neither gets a pass with no callbacks.
MergePass::Report runPass(const BackupFolder& folder, MergePass::Hooks hooks = {},
                          std::function<bool()> stop = {})
{
    return MergePass(folder.dir(), std::move(stop), std::move(hooks)).run();
}

} // namespace

TEST(MergePass, NoFolderOrNoPendingFilesChangesNothing)
{
    // A folder that does not exist must give a report with nothing written and no problems, not an
    // error entry.
    const auto report = MergePass("/nonexistent/folder/", {}).run();
    EXPECT_EQ(report.archivesWritten, 0);
    EXPECT_TRUE(report.problems.isEmpty());

    BackupFolder folder;
    TextArchive archive;
    archive.indexLines = {indexLine(kNote1, 1, 5)};
    archive.bundle = "abc\r\n";
    folder.writeArchive(kLibA, archive);
    EXPECT_EQ(runPass(folder).archivesWritten, 0);
    // With an archive but no pending files, nothing is written and the archive reads back byte for
    // byte as it was put there.
    EXPECT_EQ(folder.readArchive(kLibA), archive);
}

TEST(MergePass, MergesAddsReplacementsAndDeletionMarkers)
{
    BackupFolder folder;
    folder.writePending(kLibA, kNote1, "\xEF\xBB\xBF" "abc");
    folder.writePending(kLibA, kNote2, "\xE4\xB8\xAD\xE6\x96\x87");
    auto report = runPass(folder);
    EXPECT_EQ(report.archivesWritten, 1);
    EXPECT_EQ(report.filesRemoved, 2);
    EXPECT_EQ(folder.fileNames(), sorted({kLibA + ".BUU"}));
    TextArchive a = folder.readArchive(kLibA);
    // Starts are 1-based and each text gains a closing CRLF. The byte-order mark is dropped, so
    // "abc\r\n" is 5 bytes at 1. The 6-byte second text plus CRLF is 8 bytes at 6.
    EXPECT_EQ(a.indexLines, QStringList({indexLine(kNote1, 1, 5), indexLine(kNote2, 6, 8)}));
    EXPECT_EQ(a.bundle, QByteArray("abc\r\n\xE4\xB8\xAD\xE6\x96\x87\r\n"));

    // A longer text for the first note, a deletion marker for the second, a new third note.
    folder.writePending(kLibA, kNote1, "abcdef\r\n");
    // An empty pending text is a deletion marker for kNote2.
    folder.writePending(kLibA, kNote2, "");
    folder.writePending(kLibA, kNote3, "x\ry");
    report = runPass(folder);
    EXPECT_EQ(report.archivesWritten, 1);
    a = folder.readArchive(kLibA);
    // "abcdef\r\n" already ends in CRLF, so it stays 8 bytes at 1. The lone CR in "x\ry" becomes
    // CRLF and a final CRLF is added, giving 6 bytes at 9. kNote2's line is gone, and the new note
    // follows the replaced one.
    EXPECT_EQ(a.indexLines, QStringList({indexLine(kNote1, 1, 8), indexLine(kNote3, 9, 6)}));
    EXPECT_EQ(a.bundle, "abcdef\r\nx\r\ny\r\n");
    // Every pending file that was merged is removed, leaving only the archive.
    EXPECT_EQ(folder.fileNames(), sorted({kLibA + ".BUU"}));
}

TEST(MergePass, AnArchiveWhoseIndexBecomesEmptyIsDeletedWithTheMarkers)
{
    BackupFolder folder;
    folder.writePending(kLibA, kNote1, "abc");
    runPass(folder);
    ASSERT_TRUE(QFile::exists(folder.archivePath(kLibA)));
    folder.writePending(kLibA, kNote1, "");
    folder.writePending(kLibA, kNote2, "\xEF\xBB\xBF"); // only a byte-order mark: like a marker
    const auto report = runPass(folder);
    EXPECT_EQ(report.archivesWritten, 1);
    // Deleting the only note empties the index, so the archive file goes too, along with both
    // markers. This still counts as one archive written.
    EXPECT_TRUE(folder.fileNames().isEmpty());
}

TEST(MergePass, EachLibraryIsWrittenOnceInNameOrderAndOnlyItsOwnFilesGo)
{
    BackupFolder folder;
    // The files are written in the order C, A, B, A, so the expected merge order below cannot come
    // from creation order.
    folder.writePending(kLibC, kNote1, "c1");
    folder.writePending(kLibA, kNote2, "a2");
    folder.writePending(kLibB, kNote1, "b1");
    folder.writePending(kLibA, kNote1, "a1");
    QStringList order;
    MergePass::Hooks hooks;
    // merged is called with each pending file's path as that file is merged, so appending names
    // records the order across libraries.
    hooks.merged = [&](const QString& path) {
        order.append(QFileInfo(path).fileName());
        // When a library's first file is merged, the earlier libraries are done and the later ones wait.
        if (path.contains(kLibB + "-")) {
            EXPECT_TRUE(QFile::exists(folder.archivePath(kLibA)));
            EXPECT_FALSE(QFile::exists(folder.pendingPath(kLibA, kNote1)));
            EXPECT_FALSE(QFile::exists(folder.archivePath(kLibB)));
            EXPECT_TRUE(QFile::exists(folder.pendingPath(kLibC, kNote1)));
        }
    };
    const auto report = runPass(folder, hooks);
    EXPECT_EQ(report.archivesWritten, 3);
    // Within library A, both notes come in name order too.
    EXPECT_EQ(order, QStringList({kLibA + "-" + kNote1 + ".BUN", kLibA + "-" + kNote2 + ".BUN",
                                  kLibB + "-" + kNote1 + ".BUN", kLibC + "-" + kNote1 + ".BUN"}));
    // The archive's texts follow the same order: a1 before a2.
    EXPECT_EQ(folder.readArchive(kLibA).bundle, "a1\r\na2\r\n");
    EXPECT_EQ(folder.fileNames(), sorted({kLibA + ".BUU", kLibB + ".BUU", kLibC + ".BUU"}));
}

TEST(MergePass, ClosingWhileTheSecondLibraryMergesKeepsItsFiles)
{
    BackupFolder folder;
    folder.writePending(kLibA, kNote1, "a");
    folder.writePending(kLibB, kNote1, "b");
    folder.writePending(kLibB, kNote2, "b2");
    bool closing = false;
    MergePass::Hooks hooks;
    hooks.merged = [&](const QString& path) {
        if (path.contains(kLibB))
            closing = true;
    };
    // The stop callback reads closing, which turns true as soon as a file of library B is merged.
    // The pass therefore stops with B read but not written.
    const auto report = runPass(folder, hooks, [&] { return closing; });
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(report.archivesWritten, 1);
    // Library A's archive stands. Both of B's pending files remain for a later pass, and no B
    // archive exists.
    EXPECT_EQ(folder.fileNames(), sorted({kLibA + ".BUU", kLibB + "-" + kNote1 + ".BUN",
                                               kLibB + "-" + kNote2 + ".BUN"}));
}

TEST(MergePass, AnUnreadableArchiveIsNeverOverwrittenAndTheOthersGoOn)
{
    BackupFolder folder;
    // A directory at the archive path exists but cannot be read as an archive. It must count as a
    // problem for library A, not as an absent archive.
    ASSERT_TRUE(QDir().mkpath(folder.archivePath(kLibA))); // exists, cannot be read
    folder.writePending(kLibA, kNote1, "a");
    folder.writePending(kLibB, kNote1, "b");
    const auto report = runPass(folder);
    EXPECT_EQ(report.archivesWritten, 1);
    EXPECT_EQ(report.problems.size(), 1);
    // The directory is left as it was and A's pending file stays, while library B is merged and
    // its file removed.
    EXPECT_TRUE(QFileInfo(folder.archivePath(kLibA)).isDir());
    EXPECT_TRUE(QFile::exists(folder.pendingPath(kLibA, kNote1)));
    EXPECT_FALSE(QFile::exists(folder.pendingPath(kLibB, kNote1)));
    EXPECT_EQ(folder.readArchive(kLibB).bundle, "b\r\n");
}

TEST(MergePass, AFailedWriteKeepsThePendingFiles)
{
    BackupFolder folder;
    // As root no permission stops a write; a link into a folder that does not exist does: the archive
    // reads as absent, and writing through the link fails.
    ASSERT_TRUE(QFile::link(folder.dir() + "missing/folder/x.BUU", folder.archivePath(kLibA)));
    folder.writePending(kLibA, kNote1, "abc");
    folder.writePending(kLibB, kNote1, "b");
    const auto report = runPass(folder);
    // Only library B's archive counts as written. The failed write for A gives the one problem,
    // names A, and keeps A's pending file.
    EXPECT_EQ(report.archivesWritten, 1);
    ASSERT_EQ(report.problems.size(), 1);
    EXPECT_TRUE(report.problems.first().contains(kLibA));
    EXPECT_TRUE(QFile::exists(folder.pendingPath(kLibA, kNote1)));
    EXPECT_FALSE(QFile::exists(folder.pendingPath(kLibB, kNote1)));
}

TEST(MergePass, ADamagedArchiveIsKeptAsideAndRebuiltFromThePendingTexts)
{
    BackupFolder folder;
    // The file is written scrambled, the way the pass reads archives, but its bytes are no ZIP, so
    // no texts can be read from it.
    ASSERT_TRUE(platform::writeScrambledFile(folder.archivePath(kLibA), "no zip at all"));
    folder.writePending(kLibA, kNote2, "new");
    runPass(folder);
    const TextArchive a = folder.readArchive(kLibA);
    // The rebuilt archive holds only the pending text: "new\r\n", 5 bytes at 1.
    EXPECT_EQ(a.indexLines, QStringList({indexLine(kNote2, 1, 5)}));
    EXPECT_EQ(a.bundle, "new\r\n");
    QByteArray aside;
    // The damaged bytes are kept under the archive name plus ".damaged" and read back with the
    // same scrambled read.
    ASSERT_EQ(platform::readScrambledFile(folder.archivePath(kLibA) + ".damaged", aside), platform::FileReadStatus::Ok);
    EXPECT_EQ(aside, "no zip at all");

    // Damaged again: the first copy kept aside stays, the second goes beside it.
    ASSERT_TRUE(platform::writeScrambledFile(folder.archivePath(kLibA), "damaged again"));
    folder.writePending(kLibA, kNote2, "newer");
    runPass(folder);
    // ".damaged" is already taken, so the second copy gets "-2" appended instead of replacing the
    // first.
    ASSERT_EQ(platform::readScrambledFile(folder.archivePath(kLibA) + ".damaged-2", aside), platform::FileReadStatus::Ok);
    EXPECT_EQ(aside, "damaged again");
    EXPECT_EQ(folder.fileNames(), sorted({kLibA + ".BUU", kLibA + ".BUU.damaged", kLibA + ".BUU.damaged-2"}));

    // A zero-length archive counts as absent and is written anew.
    QFile empty(folder.archivePath(kLibB));
    // Opening write-only and closing at once creates a zero-length file at library B's archive
    // path.
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    folder.writePending(kLibB, kNote1, "b");
    runPass(folder);
    EXPECT_EQ(folder.readArchive(kLibB).bundle, "b\r\n");
    // No copy is kept aside for the zero-length file.
    EXPECT_FALSE(QFile::exists(folder.archivePath(kLibB) + ".damaged"));
}

// An archive of 16 notes whose central directory and end record are cut off: its entries still read from
// their local headers.
TEST(MergePass, TheTextsOfAnArchiveWithoutItsDirectoryAreKept)
{
    BackupFolder folder;
    QFile fixture(QStringLiteral(QY_SOURCE_DIR "/tests/search/fixtures/100000000000000001.BUU"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray damaged = fixture.readAll();
    // QFile::copy places the fixture bytes unchanged, so the archive starts with the cut described
    // above.
    ASSERT_TRUE(fixture.copy(folder.archivePath(kLibA)));
    const QString note5 = QStringLiteral("400000000000000005");
    const QString note16 = QStringLiteral("400000000000000016");
    folder.writePending(kLibA, note5, "第5篇 saved again");
    // The empty text marks note 16 for deletion, so 15 of the 16 notes remain.
    folder.writePending(kLibA, note16, "");
    const auto report = runPass(folder);
    EXPECT_EQ(report.archivesWritten, 1);

    const TextArchive a = folder.readArchive(kLibA);
    ASSERT_EQ(a.indexLines.size(), 15);
    EXPECT_TRUE(search::TextMerge::isCanonical(a));
    QByteArray expected;
    for (int i = 1; i <= 15; ++i)
        expected += i == 5 ? QByteArray("第5篇 saved again\r\n")
                           : QStringLiteral("第%1篇 note text %1\r\n").arg(i).toUtf8();
    EXPECT_EQ(a.bundle, expected);
    // Index 4 is the fifth line, so the replaced note keeps its place among the salvaged ones.
    EXPECT_TRUE(a.indexLines.at(4).startsWith(note5 + "|"));

    QFile aside(folder.archivePath(kLibA) + ".damaged");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    // The copy kept aside is compared raw with the fixture's bytes, exactly as the file held them.
    EXPECT_EQ(aside.readAll(), damaged);
}

// A line whose text runs past the bundle's end (its CRCs good): merged by the rule, a cut text keeps its
// declared length and every later line points beside its text. The archive is damaged instead, and every
// pending text goes only once it stands where its line points.
TEST(MergePass, ALineRunningPastTheBundlesEndMakesTheArchiveDamaged)
{
    const struct {
        const char* what;
        QString secondLine;
    } cases[] = {
        {"a length past the end", indexLine(kNote2, 6, 100)},
        {"a start past the end", indexLine(kNote2, 40, 5)},
    };
    for (const auto& c : cases) {
        BackupFolder folder;
        TextArchive crafted;
        // kNote2's line runs past the 15-byte bundle, either by its length (100 from 6) or by its
        // start (40). kNote1 at 1 and kNote3 at 11 point at whole texts.
        crafted.indexLines = {indexLine(kNote1, 1, 5), c.secondLine, indexLine(kNote3, 11, 5)};
        crafted.bundle = "abc\r\ndef\r\nghi\r\n";
        folder.writeArchive(kLibA, crafted);
        // These are the raw bytes of the crafted file, compared later with the copy kept aside.
        const QByteArray written = fileBytes(folder.archivePath(kLibA));
        folder.writePending(kLibA, kNote2, "x");
        folder.writePending(kLibA, kNote3, "y");
        const auto report = runPass(folder);
        // Finding the archive damaged is not a problem in the report, and both pending files are
        // still removed.
        EXPECT_TRUE(report.problems.isEmpty()) << c.what;
        EXPECT_EQ(report.filesRemoved, 2) << c.what;

        const TextArchive a = folder.readArchive(kLibA);
        // kNote3's line comes before kNote2's. This order shows kNote3 carried over and replaced
        // in place ("y\r\n", 3 bytes at 6), with kNote2 added after it ("x\r\n", 3 bytes at 9).
        const QStringList lines = {indexLine(kNote1, 1, 5), indexLine(kNote3, 6, 3), indexLine(kNote2, 9, 3)};
        EXPECT_EQ(a.indexLines, lines) << c.what;
        EXPECT_EQ(a.bundle, "abc\r\ny\r\nx\r\n") << c.what;
        EXPECT_EQ(fileBytes(folder.archivePath(kLibA) + ".damaged"), written) << c.what;
        EXPECT_EQ(folder.fileNames(), sorted({kLibA + ".BUU", kLibA + ".BUU.damaged"})) << c.what;
    }
}

TEST(MergePass, SalvageKeepsOnlyLinesAndTextsThatCameOutWhole)
{
    // The index cut in its third line, the bundle in the second text.
    const QByteArray index = (indexLine(kNote1, 1, 5) + "\r\n" + indexLine(kNote2, 6, 5) + "\r\n"
                              + indexLine(kNote3, 11, 5) + "\r\n").toUtf8();
    const QByteArray zip = platform::writeZip({{"titx.sss", index}, {"txbu.sss", "abc\r\ndef\r\nghi\r\n"}});
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList lines;
        QByteArray bundle;
    };
    const QByteArray stored = [&] {
        QByteArray b;
        // This keeps everything before the first central directory header signature "PK\x01\x02",
        // meaning only the local headers and their data.
        b += zip.left(zip.indexOf("PK\x01\x02"));
        return b;
    }();
    const Case cases[] = {
        {"no directory", stored, {indexLine(kNote1, 1, 5), indexLine(kNote2, 6, 5), indexLine(kNote3, 11, 5)},
         "abc\r\ndef\r\nghi\r\n"},
        {"nothing of a ZIP", "garbage", {}, {}},
    };
    for (const Case& c : cases) {
        const TextArchive a = search::salvageTextArchive(c.bytes);
        EXPECT_EQ(a.indexLines, c.lines) << c.what;
        EXPECT_EQ(a.bundle, c.bundle) << c.what;
    }

    // Cut data: libzip's entries are deflated, so cut the bundle's stored bytes after its local header.
    TextArchive source;
    for (int i = 0; i < 40; ++i) {
        const QByteArray text = QByteArray::number(i * 7919) + "\r\n";
        // Each note id is "5" plus the number padded to 17 digits. Each line points at the text
        // appended just after it: its start is the bundle size so far plus one.
        source.indexLines.append(indexLine(QStringLiteral("5%1").arg(i, 17, 10, QLatin1Char('0')), source.bundle.size() + 1, text.size()));
        source.bundle += text;
    }
    const QByteArray whole = platform::writeZip({{"titx.sss", source.indexText().toUtf8()}, {"txbu.sss", source.bundle}});
    // Searching from offset 4 skips the first local header at offset 0 and finds the bundle
    // entry's header.
    const qsizetype bundleHeader = whole.indexOf("PK\x03\x04", 4);
    // 30 is the fixed size of a ZIP local header and 8 is the length of the name "txbu.sss", so
    // the cut keeps 20 bytes of the bundle's data.
    const TextArchive cut = search::salvageTextArchive(whole.left(bundleHeader + 30 + 8 + 20));
    ASSERT_LT(cut.indexLines.size(), 40);
    EXPECT_TRUE(search::TextMerge::isCanonical(cut));
    // What comes out is a prefix of the source: fewer than 40 lines, still canonical, and a bundle
    // that begins the source bundle.
    EXPECT_TRUE(source.bundle.startsWith(cut.bundle));

    // Cut anywhere: what comes out keeps the invariants and holds texts of the archive only. With a byte
    // changed anywhere: it still keeps the invariants.
    const QByteArray pieced = source.toZip();
    // The loop steps by 3 over cut lengths up to and including the whole file. When n equals the
    // size, no byte is changed.
    for (qsizetype n = 0; n <= pieced.size(); n += 3) {
        QByteArray changed = pieced;
        if (n < changed.size())
            changed[n] = char(changed[n] ^ 0x41);
        const TextArchive cutAt = search::salvageTextArchive(pieced.left(n));
        ASSERT_TRUE(cutAt.indexLines.isEmpty() || search::TextMerge::isCanonical(cutAt)) << n;
        // The lines salvaged from a cut must be exactly the source's first lines, in order, with
        // none invented.
        ASSERT_EQ(cutAt.indexLines, source.indexLines.first(cutAt.indexLines.size())) << n;
        ASSERT_TRUE(source.bundle.startsWith(cutAt.bundle)) << n;
        const TextArchive damaged = search::salvageTextArchive(changed);
        ASSERT_TRUE(damaged.indexLines.isEmpty() || search::TextMerge::isCanonical(damaged)) << n;
    }
}

TEST(MergePass, EveryArchiveWrittenOrDeletedGetsANewGeneration)
{
    BackupFolder folder;
    const QString path = folder.archivePath(kLibA);
    // The generation is read before any archive exists, as the baseline.
    const quint64 before = search::archiveGeneration(path);
    folder.writePending(kLibA, kNote1, "a");
    runPass(folder);
    const quint64 written = search::archiveGeneration(path);
    EXPECT_GT(written, before);
    folder.writePending(kLibA, kNote1, "");
    runPass(folder);
    EXPECT_FALSE(QFile::exists(path));
    // The deletion raises the generation too, even though the file is gone.
    EXPECT_GT(search::archiveGeneration(path), written);
}

TEST(MergePass, ATextWrittenAfterThePassReadItStaysForTheNextPass)
{
    BackupFolder folder;
    folder.writePending(kLibA, kNote1, "old");
    MergePass::Hooks hooks;
    // The hook overwrites the pending file after the pass has read "old". The pass must notice the
    // change and keep the file instead of removing it.
    hooks.merged = [&](const QString&) { folder.writePending(kLibA, kNote1, "newer"); };
    auto report = runPass(folder, hooks);
    // filesKept counts that file, and the archive holds the text that was read, "old\r\n".
    EXPECT_EQ(report.filesKept, 1);
    EXPECT_EQ(folder.readArchive(kLibA).bundle, "old\r\n");
    EXPECT_EQ(folder.fileNames(), sorted({kLibA + ".BUU", kLibA + "-" + kNote1 + ".BUN"}));

    // The next pass merges the newer text and removes the file.
    report = runPass(folder);
    EXPECT_EQ(report.filesRemoved, 1);
    EXPECT_EQ(folder.readArchive(kLibA).bundle, "newer\r\n");
    EXPECT_EQ(folder.fileNames(), sorted({kLibA + ".BUU"}));
}

TEST(MergePass, ForeignNamesAreLeftAloneAndMasksIgnoreCase)
{
    BackupFolder folder;
    // put writes raw bytes straight into the folder, bypassing writePending, so the names need not
    // follow the pending pattern.
    auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder.dir() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put("12345-678.BUN", "short ids");
    put("10000000000000000a-111111111111111111.BUN", "not digits");
    put(kLibA + "-" + kNote1 + ".BUN.tmp", "a writer's temporary file");
    put(kLibA + "-" + kNote2 + ".bun", "lower case");
    const auto report = runPass(folder);
    EXPECT_EQ(report.archivesWritten, 1);
    // Only the lower-case ".bun" file is merged: "lower case" is 10 bytes, plus CRLF makes 12, at
    // 1.
    EXPECT_EQ(folder.readArchive(kLibA).indexLines, QStringList({indexLine(kNote2, 1, 12)}));
    // Names that do not match, including the ".tmp" file, stay untouched.
    EXPECT_EQ(folder.fileNames(), sorted({kLibA + ".BUU", "10000000000000000a-111111111111111111.BUN",
                                               "12345-678.BUN", kLibA + "-" + kNote1 + ".BUN.tmp"}));
}

TEST(MergePass, FilesLeftAsideByAnInterruptedPassAreMergedAgain)
{
    BackupFolder folder;
    auto put = [&](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QString aside = QString::fromLatin1(search::PendingFile::kAsideSuffix);
    put(folder.pendingPath(kLibA, kNote1) + aside, "left aside");
    put(folder.pendingPath(kLibA, kNote2) + aside, "older");
    // Note 2 now has both a file set aside and a regular pending file.
    folder.writePending(kLibA, kNote2, "newer"); // a newer text wins over the one left aside
    runPass(folder);
    // Note 1 comes from its aside file alone. For note 2 the pending text replaces the aside one,
    // and all of note 2's files are removed.
    EXPECT_EQ(folder.readArchive(kLibA).bundle, "left aside\r\nnewer\r\n");
    EXPECT_EQ(folder.fileNames(), sorted({kLibA + ".BUU"}));
}

TEST(MergePass, AnErrorInsideThePassEndsItAndLeavesTheRemainingFiles)
{
    BackupFolder folder;
    folder.writePending(kLibA, kNote1, "a");
    folder.writePending(kLibB, kNote1, "b");
    MergePass::Hooks hooks;
    hooks.merged = [&](const QString& path) {
        if (path.contains(kLibB))
            throw std::runtime_error("out of memory");
    };
    // The exception thrown from the hook while library B merges ends the pass, and its message
    // becomes the one problem. A's archive, written first, stays, and B's pending file is kept.
    const auto report = runPass(folder, hooks);
    EXPECT_EQ(report.archivesWritten, 1);
    ASSERT_EQ(report.problems.size(), 1);
    EXPECT_TRUE(report.problems.first().contains("out of memory"));
    EXPECT_EQ(folder.fileNames(), sorted({kLibA + ".BUU", kLibB + "-" + kNote1 + ".BUN"}));
}

TEST(MergePass, AllFilesOfALibraryGoOnlyAfterItsOneWrite)
{
    BackupFolder folder;
    folder.writePending(kLibA, kNote1, "a");
    folder.writePending(kLibA, kNote2, "b");
    int merged = 0;
    MergePass::Hooks hooks;
    hooks.merged = [&](const QString&) {
        ++merged;
        // merged runs while files are read, before the write. At each call the archive is still
        // absent and both pending files exist.
        EXPECT_FALSE(QFile::exists(folder.archivePath(kLibA)));
        EXPECT_TRUE(QFile::exists(folder.pendingPath(kLibA, kNote1)));
        EXPECT_TRUE(QFile::exists(folder.pendingPath(kLibA, kNote2)));
    };
    const auto report = runPass(folder, hooks);
    EXPECT_EQ(merged, 2);
    EXPECT_EQ(report.archivesWritten, 1);
    // Both files are removed only after that single write.
    EXPECT_EQ(report.filesRemoved, 2);
}
