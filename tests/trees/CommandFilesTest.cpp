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

// A command's checks go with its failure only when every other file it kept is back as it was: while one
// is not, they stay, so that the next start settles the command by what the files hold.
TEST(CommandFiles, ChecksStayWhileAFileIsNotBack)
{
    for (const bool fileBack : {true, false}) {
        SCOPED_TRACE(fileBack ? "every file back" : "a file not back");
        QTemporaryDir dir;
        const QString tree = dir.filePath("tree");
        const QString other = dir.filePath("other");
        ASSERT_TRUE(platform::writeFileAtomic(tree, "old"));
        ASSERT_TRUE(platform::writeFileAtomic(other, "old"));
        QStringList checks;
        for (int i = 0; i < 70; ++i) // more than one restore point
            checks << dir.filePath(QStringLiteral("c%1.check").arg(i));
        CommandFiles files;
        for (const QString& c : checks) {
            files.keepCheck(c);
            ASSERT_TRUE(platform::writeFileAtomic(c, ""));
        }
        files.keep(tree);
        files.keep(other);
        ASSERT_TRUE(platform::writeFileAtomic(tree, "new"));
        ASSERT_TRUE(platform::writeFileAtomic(other, "new"));
        if (!fileBack) { // nothing can take the tree file's place again
            ASSERT_TRUE(QFile::remove(tree));
            ASSERT_TRUE(QDir().mkpath(tree + "/inside"));
        }
        try {
            files.allOrNone([] { throw storage::FileError(QStringLiteral("the last step failed")); });
            ADD_FAILURE() << "no fault";
        } catch (const trees::FilesNotPutBack& fault) {
            EXPECT_FALSE(fileBack);
            EXPECT_EQ(fault.notPutBack().size(), 1) << fault.notPutBack().join('\n').toStdString();
        } catch (const storage::FileError&) {
            EXPECT_TRUE(fileBack);
        }
        EXPECT_EQ(readAll(other), "old");
        for (const QString& c : checks)
            EXPECT_EQ(QFile::exists(c), !fileBack) << c.toStdString();
    }
}
