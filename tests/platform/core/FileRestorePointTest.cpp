#include "platform/core/FileRestorePoint.h"

#include "platform/core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QByteArray contents(const QString& path)
{
    QByteArray bytes;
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
    ASSERT_TRUE(point.keep(b));
    ASSERT_TRUE(point.keep(untouched));
    ASSERT_TRUE(writeFileAtomic(a, "new a"));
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
    EXPECT_FALSE(point.keep(folder, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(point.isEmpty());
}
