/*
 * Tests the plain file helpers against real files in temporary folders: size and existence
 * queries, forced delete, permission repair, replacing moves (including across file systems),
 * mask-based listing with its sort order, and the overridable program folder. Each test builds its
 * files with local raw helpers, so only the helper under test is exercised.
 */
#include "platform/core/FileHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;

namespace {

void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // An ASSERT in a void helper only returns from the helper. The calling test keeps running, but
    // it is still marked as failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readRaw(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(FileHelpers, SizeAndExistence)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = dir.filePath(QStringLiteral("empty"));
    const QString full = dir.filePath(QStringLiteral("full"));
    writeRaw(empty, {});
    writeRaw(full, QByteArray(1536, 'x'));

    // A missing file, a folder and a path under a file all give no size. An empty file gives 0,
    // which is not the same as no size.
    EXPECT_EQ(fileSize(dir.filePath(QStringLiteral("missing"))), std::nullopt);
    EXPECT_EQ(fileSize(empty), 0);
    EXPECT_EQ(fileSize(full), 1536);
    EXPECT_EQ(fileSize(dir.path()), std::nullopt);
    EXPECT_EQ(fileSize(full + QStringLiteral("/x")), std::nullopt);

    EXPECT_TRUE(fileExists(empty));
    EXPECT_FALSE(fileExists(dir.path()));
    EXPECT_FALSE(fileExists(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(fileExists(QString()));
}

TEST(FileHelpers, ForcedDelete)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString readOnly = dir.filePath(QStringLiteral("ro.KUU"));
    writeRaw(readOnly, "x");
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
    EXPECT_TRUE(deleteFileForced(readOnly));
    EXPECT_FALSE(QFileInfo::exists(readOnly));

    // A path with nothing to delete counts as success, even when its parent is a file.
    EXPECT_TRUE(deleteFileForced(dir.filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(deleteFileForced(readOnly + QStringLiteral("/under/a/file")));

    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // Folders are refused and left in place.
    EXPECT_FALSE(deleteFileForced(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A link goes, its target stays.
    const QString target = dir.filePath(QStringLiteral("target"));
    const QString link = dir.filePath(QStringLiteral("link"));
    writeRaw(target, "t");
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(deleteFileForced(link));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readRaw(target), QByteArray("t"));
}

TEST(FileHelpers, ClearAttributesGivesOwnerWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("f"));
    writeRaw(path, "x");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    EXPECT_TRUE(clearAttributes(path));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Owner and group read (0440) plus the owner write bit gives 0640. The group bits are not
    // widened.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_FALSE(clearAttributes(dir.filePath(QStringLiteral("missing"))));
}

TEST(FileHelpers, MoveReplace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString from = dir.filePath(QStringLiteral("from"));
    const QString to = dir.filePath(QStringLiteral("to"));
    writeRaw(from, "new");
    writeRaw(to, "old");
    QString error;
    ASSERT_TRUE(moveReplace(from, to, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(from));
    EXPECT_EQ(readRaw(to), QByteArray("new"));

    // The source is already gone after the first move. The second move must fail and must not
    // touch the target.
    EXPECT_FALSE(moveReplace(from, to, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readRaw(to), QByteArray("new"));

    // Onto a folder: refused, both stay.
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    writeRaw(from, "again");
    EXPECT_FALSE(moveReplace(from, folder, &error));
    EXPECT_EQ(readRaw(from), QByteArray("again"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(FileHelpers, MoveReplaceAcrossFileSystems)
{
    QTemporaryDir here;
    ASSERT_TRUE(here.isValid());
    if (!QFileInfo(QStringLiteral("/dev/shm")).isDir())
        GTEST_SKIP() << "no second file system";
    // /dev/shm is used as a second mount. The test skips when that folder is missing or sits on
    // the same device as the temporary folder.
    QTemporaryDir there(QStringLiteral("/dev/shm/qy-core-XXXXXX"));
    ASSERT_TRUE(there.isValid());
    struct stat a {}, b {};
    ::stat(QFile::encodeName(here.path()).constData(), &a);
    ::stat(QFile::encodeName(there.path()).constData(), &b);
    if (a.st_dev == b.st_dev)
        GTEST_SKIP() << "one file system";

    const QString from = there.filePath(QStringLiteral("QY20.pkq"));
    const QString to = here.filePath(QStringLiteral("QY20.pkq"));
    writeRaw(from, QByteArray(200000, 'p'));
    ASSERT_TRUE(QFile::setPermissions(from, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    writeRaw(to, "old");
    QString error;
    // A rename can't cross devices, so this move has to copy. The checks after it require that the
    // source is removed, the bytes and the owner-execute bit arrive, and no hidden temporary file
    // is left in the destination.
    ASSERT_TRUE(moveReplace(from, to, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(from));
    EXPECT_EQ(readRaw(to), QByteArray(200000, 'p'));
    EXPECT_TRUE(QFileInfo(to).permissions() & QFileDevice::ExeOwner);
    EXPECT_EQ(QDir(here.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("QY20.pkq")}));
}

TEST(FileHelpers, ListFilesByMask)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    writeRaw(folder + QStringLiteral("b.ini"), "b");
    writeRaw(folder + QStringLiteral("A.ini"), "a");
    writeRaw(folder + QStringLiteral("c.INI"), "c");
    writeRaw(folder + QStringLiteral(".hidden.ini"), "h");
    writeRaw(folder + QStringLiteral("note.txt"), "t");
    ASSERT_TRUE(QDir().mkdir(folder + QStringLiteral("sub.ini")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("gone"), folder + QStringLiteral("dangling.ini")));

    const QStringList sorted = listFiles(folder, QStringLiteral("*.ini"), true);
    // The mask matches without regard to case and includes hidden files. The folder and the
    // dangling link are left out although their names match.
    EXPECT_EQ(sorted, QStringList({folder + QStringLiteral(".hidden.ini"), folder + QStringLiteral("A.ini"),
                                   folder + QStringLiteral("b.ini"), folder + QStringLiteral("c.INI")}));

    // Without a closing separator the paths get one; unsorted lists hold the same files.
    QStringList plain = listFiles(dir.path(), QStringLiteral("*.INI"), false);
    plain.sort(Qt::CaseInsensitive);
    EXPECT_EQ(plain, sorted);

    // "?" stands for exactly one character, so ".hidden.ini" does not match.
    EXPECT_EQ(listFiles(folder, QStringLiteral("?.ini"), true),
              QStringList({folder + QStringLiteral("A.ini"), folder + QStringLiteral("b.ini"), folder + QStringLiteral("c.INI")}));
    EXPECT_TRUE(listFiles(folder, QStringLiteral("*.bun"), true).isEmpty());
    EXPECT_TRUE(listFiles(folder + QStringLiteral("missing/"), QStringLiteral("*"), true).isEmpty());
    EXPECT_TRUE(listFiles(QString(), QStringLiteral("*"), true).isEmpty());
}

TEST(FileHelpers, SortedListIgnoresLetterCaseAndIsStable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    for (const char* name : {"b", "B", "a", "_x", "Z", "é", "É1", "10", "9"})
        writeRaw(folder + QString::fromUtf8(name), "x");
    QStringList names;
    for (const QString& path : listFiles(folder, QStringLiteral("*"), true))
        names.append(path.mid(folder.size()));
    // The order ignores case but is not numeric, since "10" comes before "9". "é" sorts after "Z",
    // so accented letters are not folded into the plain alphabet. "B" and "b" compare equal
    // without case, and the test expects "B" first.
    EXPECT_EQ(names, QStringList({QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("_x"), QStringLiteral("a"),
                                  QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("Z"), QStringLiteral("é"),
                                  QStringLiteral("É1")}));
}

TEST(FileHelpers, ProgramDir)
{
    const QString running = QCoreApplication::applicationDirPath();
    EXPECT_EQ(programDir(), running);
    setProgramDir(QStringLiteral("/tmp/qy-program/"));
    // A trailing separator is dropped from the stored folder.
    EXPECT_EQ(programDir(), QStringLiteral("/tmp/qy-program"));
    // An empty string clears the override, so later tests see the running program's folder again.
    setProgramDir(QString());
    EXPECT_EQ(programDir(), running);
}
