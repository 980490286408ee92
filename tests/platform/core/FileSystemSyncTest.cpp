// Files written without waiting for the disk, made durable by one sync of their file systems.
#include "platform/core/AtomicFile.h"
#include "platform/core/FileSystemSync.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FileSystemSync, SyncsTheFoldersOfDeferredWritesAndNamesAFolderThatIsNotThere)
{
    QTemporaryDir dir;
    // An empty list syncs nothing and succeeds. A list holding a folder that does not exist makes
    // sync fail and name that path in the error.
    const platform::FileSystemSync sync({dir.path()});
    for (int i = 0; i < 3; ++i) {
        const QString path = dir.filePath(QStringLiteral("f%1").arg(i));
        // Deferred writes do not wait for the disk, so only the sync below makes them durable.
        ASSERT_TRUE(platform::writeFileAtomic(path, QByteArray(10, 'x'), nullptr, platform::Durability::Deferred));
    }
    QString error;
    EXPECT_TRUE(sync.sync(&error)) << error.toStdString();
    EXPECT_TRUE(platform::FileSystemSync({}).sync(&error));

    const QString gone = dir.filePath(QStringLiteral("gone"));
    EXPECT_FALSE(platform::FileSystemSync({dir.path(), gone}).sync(&error));
    EXPECT_TRUE(error.contains(gone)) << error.toStdString();
}
