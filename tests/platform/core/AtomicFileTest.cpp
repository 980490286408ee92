/*
 * Tests for the atomic file writer and its helpers, each run in a fresh QTemporaryDir. Each test
 * writes, replaces or fails a write, then reads the bytes back raw and lists the folder, so that a
 * leftover temporary file or a changed old file shows up as a failed expectation. The
 * FileSizeLimit guard makes a disk-full failure happen for real. Its destructor restores the
 * process limit and the signal handler.
 */
#include "platform/core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace platform;

namespace {

// Returns a marker text instead of an empty array when the file can't be opened, so a missing file
// never compares equal to expected empty content.
QByteArray readRaw(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QStringList entries(const QString& folder)
{
    // Hidden entries are included so that dot-prefixed temporary files count. Sorting by name
    // makes the list comparisons independent of directory order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Limits the size of files this process may write, as a full disk would (root is no exception).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // SIGXFSZ is ignored so that writing past the limit makes the write call fail instead of
        // killing the test process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        // Only the soft limit changes; the hard limit stays as it was, so the destructor can raise
        // the soft limit back.
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // Restores the limit before the handler, so no write after this point can raise SIGXFSZ
        // with the default handler back in place.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

} // namespace

TEST(AtomicFile, WritesAndReplacesWholeFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.bin"));
    QString error;
    ASSERT_TRUE(writeFileAtomic(path, QByteArray("first"), &error)) << error.toStdString();
    EXPECT_EQ(readRaw(path), QByteArray("first"));
    ASSERT_TRUE(writeFileAtomic(path, QByteArray("2nd"), &error));
    EXPECT_EQ(readRaw(path), QByteArray("2nd"));
    ASSERT_TRUE(writeFileAtomic(path, QByteArray()));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    // An empty write must still replace the file, and none of the three writes may leave a
    // temporary file in the folder.
    EXPECT_EQ(entries(dir.path()), QStringList({QStringLiteral("a.bin")})); // no temporary left behind
}

TEST(AtomicFile, FailedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("SetWindows.SEK"));
    const QByteArray old(100, 'o');
    ASSERT_TRUE(writeFileAtomic(path, old));

    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        QString error;
        // A 64 KiB write under a 4096-byte limit fails partway through the temporary file. The old
        // 100 bytes must survive, and the partial temporary file must be removed.
        EXPECT_FALSE(writeFileAtomic(path, QByteArray(64 * 1024, 'n'), &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(readRaw(path), old);
    EXPECT_EQ(entries(dir.path()), QStringList({QStringLiteral("SetWindows.SEK")}));
}

// The gate is asked once the new file stands whole under its temporary name; a refusal replaces nothing
// and removes it.
TEST(AtomicFile, TheGateBeforeTheReplaceSeesTheNewFileWholeAndCanAbandonIt)
{
    // Runs once with the gate accepting and once with it refusing, each in its own folder.
    for (const bool open : {true, false}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("100000000000000001.BUU"));
        ASSERT_TRUE(writeFileAtomic(path, QByteArray("old")));
        // The trailing "end" makes a comparison against a truncated copy fail.
        const QByteArray made = QByteArray(300 * 1024, 'n') + "end";
        QByteArray seen;
        // The gate finds the temporary file by its name pattern and reads it, which proves the
        // whole content is on disk before the target is replaced.
        const ReplaceGate gate = [&](QString* why) {
            for (const QString& name : entries(dir.path()))
                if (isAtomicTempName(name))
                    seen = readRaw(dir.filePath(name));
            if (!open)
                *why = QStringLiteral("not yet");
            return open;
        };
        QString error;
        const bool written = writeFileAtomicStreamed(
            path, [&](const PutBytes& put, QString*) { return put(0, made); }, &error, Durability::Synced, gate);
        EXPECT_EQ(written, open);
        EXPECT_EQ(seen, made);
        EXPECT_EQ(readRaw(path), open ? made : QByteArray("old"));
        // On refusal the gate's reason becomes the caller's error text unchanged. On acceptance
        // the error text stays empty.
        EXPECT_EQ(error, open ? QString() : QStringLiteral("not yet"));
        EXPECT_EQ(entries(dir.path()), QStringList({QStringLiteral("100000000000000001.BUU")}));
    }
}

TEST(AtomicFile, UnwritablePlacesAreReportedAndLeftAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(writeFileAtomic(plain, QByteArray("keep")));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(writeFileAtomic(folder + QStringLiteral("/inside"), QByteArray("in")));

    // Three targets: an existing folder, a path under a plain file, and a path in a folder that
    // doesn't exist.
    for (const QString& target : {folder, plain + QStringLiteral("/x"), dir.filePath(QStringLiteral("missing/x"))}) {
        QString error;
        EXPECT_FALSE(writeFileAtomic(target, QByteArray("new"), &error)) << target.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(readRaw(plain), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(readRaw(folder + QStringLiteral("/inside")), QByteArray("in"));
    // After the failed writes, only the two entries made on purpose remain, so no failed attempt
    // left a temporary file behind.
    EXPECT_EQ(entries(dir.path()), QStringList({QStringLiteral("folder"), QStringLiteral("plain")}));
}

TEST(AtomicFile, ReadStatus)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Starting from "stale" proves that readWholeFile clears the output on failure rather than
    // leaving old bytes in it.
    QByteArray out = "stale";
    EXPECT_EQ(readWholeFile(dir.filePath(QStringLiteral("none")), out), ReadStatus::Missing);
    EXPECT_TRUE(out.isEmpty());

    const QString path = dir.filePath(QStringLiteral("f"));
    // The embedded zero byte with an explicit length of 7 checks that the content is handled as
    // binary and not cut at the first zero byte.
    ASSERT_TRUE(writeFileAtomic(path, QByteArray("abc\0def", 7)));
    EXPECT_EQ(readWholeFile(path, out), ReadStatus::Ok);
    EXPECT_EQ(out, QByteArray("abc\0def", 7));

    QString error;
    out = "stale";
    EXPECT_EQ(readWholeFile(dir.path(), out, &error), ReadStatus::Unreadable);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(AtomicFile, TemporaryNamePattern)
{
    struct Case {
        const char* name;
        bool ours;
    };
    // The cases fix the pattern: a leading dot, a non-empty target name, a lowercase ".qysave-"
    // suffix, then exactly six letters or digits.
    const Case cases[] = {
        {".SetWindows.SEK.qysave-aB3xZ9", true},
        {".101112202601010001.KUU.qysave-000000", true},
        {".x.qysave-abcdef", true},
        {"SetWindows.SEK.qysave-aB3xZ9", false}, // not hidden
        {".x.qysave-abcde", false},              // five characters
        {".x.qysave-abcdefg", false},
        {".x.qysave-abc_ef", false},
        {"..qysave-abcdef", false},              // no target name
        {".x.QYSAVE-abcdef", false},
        {"101112202601010001-414243202604040004.BUN.tmp", false},
        {"notes.KUU", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isAtomicTempName(QString::fromLatin1(c.name)), c.ours) << c.name;
}

TEST(AtomicFile, ReplacedFileKeepsItsPermissions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.bin"));
    ASSERT_TRUE(writeFileAtomic(path, QByteArray("first")));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    ASSERT_TRUE(writeFileAtomic(path, QByteArray("second")));
    // The mask drops Qt's current-user permission bits, which mirror the effective user's access.
    // Only the owner, group and other bits are then compared.
    EXPECT_EQ(QFile::permissions(path) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
}

TEST(AtomicFile, FixedTemporaryNameReplacesALeftOver)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("p.BUN"));
    const QString temp = path + QStringLiteral(".tmp");
    {
        QFile left(temp);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        // The leftover is longer than "new", so if the temporary file were not truncated first,
        // trailing bytes would show in the result.
        left.write("a longer text a killed write left behind");
    }
    QString error;
    ASSERT_TRUE(writeFileAtomicVia(path, temp, QByteArray("new"), &error)) << error.toStdString();
    EXPECT_EQ(readRaw(path), QByteArray("new"));
    EXPECT_EQ(entries(dir.path()), QStringList({QStringLiteral("p.BUN")}));
}

TEST(AtomicFile, DeferredWritesBecomeDurableThroughSyncFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QStringList paths = {dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("sub/b")),
                               dir.filePath(QStringLiteral("c"))};
    for (const QString& p : paths)
        ASSERT_TRUE(writeFileAtomic(p, p.toUtf8(), nullptr, Durability::Deferred));
    QString error;
    EXPECT_TRUE(syncFiles(paths, &error)) << error.toStdString();
    for (const QString& p : paths)
        EXPECT_EQ(readRaw(p), p.toUtf8());
    // An empty list has nothing to flush and counts as success.
    EXPECT_TRUE(syncFiles({}));

    error.clear();
    // One missing path makes the whole call fail, and the error text names that path.
    EXPECT_FALSE(syncFiles({paths[0], dir.filePath(QStringLiteral("gone"))}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("gone"))) << error.toStdString();
}

TEST(AtomicFile, ALinkIsWrittenWhereItPointsAndStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString target = dir.filePath(QStringLiteral("real/settings"));
    const QString link = dir.filePath(QStringLiteral("settings"));
    ASSERT_TRUE(writeFileAtomic(target, QByteArray("old")));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(writeFileAtomic(link, QByteArray("new")));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readRaw(target), QByteArray("new"));
    // The write goes to the link's target in real/, leaves the link as a link, and leaves no
    // temporary file next to the target.
    EXPECT_EQ(entries(dir.filePath(QStringLiteral("real"))), QStringList({QStringLiteral("settings")}));

    // A link into a folder that does not exist cannot be written through.
    const QString dangling = dir.filePath(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("missing/x")), dangling));
    // The dangling link stays a link after the failed write; it is not replaced by a regular file.
    EXPECT_FALSE(writeFileAtomic(dangling, QByteArray("x")));
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
}
