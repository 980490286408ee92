// Files written without waiting for the disk, made durable by one sync of their file systems.
#include "platform/core/AtomicFile.h"
#include "platform/core/FileSystemSync.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FileSystemSync, SyncsTheFoldersOfDeferredWritesAndNamesAFolderThatIsNotThere)
{
    QTemporaryDir dir;
    QStringList written;
    for (int i = 0; i < 3; ++i) {
        const QString path = dir.filePath(QStringLiteral("f%1").arg(i));
        ASSERT_TRUE(platform::writeFileAtomic(path, QByteArray(10, 'x'), nullptr, platform::Durability::Deferred));
        written << path;
    }
    QString error;
    EXPECT_TRUE(platform::syncFileSystemsOf(written, &error)) << error.toStdString();
    EXPECT_TRUE(platform::syncFileSystemsOf({}, &error));

    const QString gone = dir.filePath(QStringLiteral("gone/f"));
    EXPECT_FALSE(platform::syncFileSystemsOf(written + QStringList{gone}, &error));
    EXPECT_TRUE(error.contains(dir.filePath(QStringLiteral("gone")))) << error.toStdString();
}
