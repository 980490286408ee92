/*
 * Tests FileRestorePoint. keep records a path as it is when first seen, and restore puts every
 * kept path back: it returns the old contents, or it deletes a file that did not exist yet.
 * Destroying the point removes the extra names it holds. The helpers read whole files, list
 * directory entries and fetch inodes. With these, the checks can tell that restore brings back the
 * same file rather than a copy of its bytes.
 */
#include "platform/core/FileRestorePoint.h"

#include "platform/core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utility>

using namespace platform;

namespace {

QByteArray contents(const QString& path)
{
    QByteArray bytes;
    // A read failure yields the text <missing>, so an absent file can never compare equal to
    // expected contents.
    return readWholeFile(path, bytes) == ReadStatus::Ok ? bytes : QByteArray("<missing>");
}

} // namespace

TEST(FileRestorePoint, PutsBackReplacedAndRemovesCreatedFiles)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.bin"));
    const QString b = dir.filePath(QStringLiteral("b.bin"));
    const QString untouched = dir.filePath(QStringLiteral("c.bin"));
    ASSERT_TRUE(writeFileAtomic(a, "old a"));
    ASSERT_TRUE(writeFileAtomic(untouched, "old c"));

    FileRestorePoint point;
    ASSERT_TRUE(point.keep(a));
    // b.bin does not exist yet, so the point records that restore must delete it.
    ASSERT_TRUE(point.keep(b));
    ASSERT_TRUE(point.keep(untouched));
    ASSERT_TRUE(writeFileAtomic(a, "new a"));
    // A second keep of a path already held changes nothing, so restore still brings back "old a".
    ASSERT_TRUE(point.keep(a)); // kept as first seen, not as now
    ASSERT_TRUE(writeFileAtomic(b, "new b"));

    QString error;
    ASSERT_TRUE(point.restore(&error)) << error.toStdString();
    EXPECT_EQ(contents(a), QByteArray("old a"));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_EQ(contents(untouched), QByteArray("old c"));
}

TEST(FileRestorePoint, RefusesToKeepAFileItCannotRead)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("not-a-file"));
    ASSERT_TRUE(QDir().mkdir(folder));
    FileRestorePoint point;
    QString error;
    // A directory cannot be read as a file, so keep fails, fills the error and records nothing.
    EXPECT_FALSE(point.keep(folder, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(point.isEmpty());
}

namespace {

QStringList hiddenNames(const QTemporaryDir& dir)
{
    // Hidden and system entries are listed too, so the point's extra names are counted whatever
    // their kind.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    // Returns 0 when stat fails, which never equals the inode of an existing file.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

TEST(FileRestorePoint, PutsBackTheKeptFileItselfByRenamingItsSecondName)
{
    // The put-back writes nothing (so it needs no room on a full disk): the old file comes back whole.
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.bin"));
    const QString removed = dir.filePath(QStringLiteral("removed.bin"));
    ASSERT_TRUE(writeFileAtomic(a, "old a"));
    ASSERT_TRUE(writeFileAtomic(removed, "old removed"));
    // writeFileAtomic replaces a.bin with a new file, so an equal inode after restore proves the
    // kept file itself came back by rename.
    const ino_t oldA = inodeOf(a);
    {
        FileRestorePoint point;
        ASSERT_TRUE(point.keep(a));
        ASSERT_TRUE(point.keep(removed));
        FileRestorePoint moved = std::move(point); // the second names go with the point
        ASSERT_TRUE(writeFileAtomic(a, "new a"));
        ASSERT_TRUE(QFile::remove(removed));
        ASSERT_TRUE(moved.restore());
        EXPECT_EQ(inodeOf(a), oldA);
        EXPECT_EQ(contents(a), QByteArray("old a"));
        EXPECT_EQ(contents(removed), QByteArray("old removed"));
        // The first restore used up the second names, so a repeat has nothing to do and still
        // succeeds.
        ASSERT_TRUE(moved.restore()); // again: nothing left to do
        EXPECT_EQ(contents(a), QByteArray("old a"));
    }
    EXPECT_EQ(hiddenNames(dir), QStringList({"a.bin", "removed.bin"}));

    // A command that succeeds leaves no second name behind either.
    {
        FileRestorePoint point;
        ASSERT_TRUE(point.keep(a));
        // While the point holds a.bin, the directory has three entries: a.bin, removed.bin and the
        // second name.
        EXPECT_EQ(hiddenNames(dir).size(), 3);
        ASSERT_TRUE(writeFileAtomic(a, "newer a"));
    }
    EXPECT_EQ(hiddenNames(dir), QStringList({"a.bin", "removed.bin"}));
    EXPECT_EQ(contents(a), QByteArray("newer a"));
}

TEST(FileRestorePoint, AFileReachedThroughALinkIsPutBackWhereTheLinkPoints)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.bin"));
    const QString link = dir.filePath(QStringLiteral("link.bin"));
    ASSERT_TRUE(writeFileAtomic(target, "old"));
    ASSERT_TRUE(QFile::link(target, link));
    FileRestorePoint point;
    ASSERT_TRUE(point.keep(link));
    // The write follows the link, so the target changes and the link stays a link.
    ASSERT_TRUE(writeFileAtomic(link, "new")); // written where the link points
    ASSERT_EQ(contents(target), QByteArray("new"));
    ASSERT_TRUE(point.restore());
    EXPECT_EQ(contents(target), QByteArray("old"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}
