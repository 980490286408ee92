// The files a command replaces go back as they were when it fails, however many it kept.
#include "platform/core/AtomicFile.h"
#include "storage/StorageError.h"
#include "trees/CommandFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using trees::CommandFiles;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(CommandFiles, AFailedStepPutsEveryKeptFileBack)
{
    for (const int count : {1, 64, 65, 300}) {
        SCOPED_TRACE(count);
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            paths << dir.filePath(QStringLiteral("f%1").arg(i));
            if (i % 2 == 0) { // every other file exists before the command
                ASSERT_TRUE(platform::writeFileAtomic(paths.last(), "old " + QByteArray::number(i)));
            }
        }
        CommandFiles files;
        EXPECT_THROW(files.allOrNone([&] {
            for (const QString& p : paths) {
                files.keep(p);
                files.keep(p); // kept once, as first kept
                ASSERT_TRUE(platform::writeFileAtomic(p, "new"));
            }
            throw storage::FileError(QStringLiteral("the last step failed"));
        }),
                     storage::FileError);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(readAll(paths[i]), i % 2 == 0 ? "old " + QByteArray::number(i) : QByteArray("<missing>")) << i;
    }
}

TEST(CommandFiles, AStepThatSucceedsKeepsWhatItWroteAndAFileThatCannotBeKeptStopsTheCommand)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f");
    CommandFiles files;
    files.allOrNone([&] {
        files.keep(path);
        ASSERT_TRUE(platform::writeFileAtomic(path, "new"));
    });
    EXPECT_EQ(readAll(path), "new");

    const QString folder = dir.filePath("a folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_THROW(files.keep(folder), storage::FileError);
}
