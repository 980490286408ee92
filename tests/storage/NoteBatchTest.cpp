// A batch of new notes: ids drawn against the ids in use taken once, files written without waiting for
// the disk and made durable together.
#include "storage/CatalogueFile.h"
#include "storage/NoteArchive.h"
#include "storage/NoteBatch.h"
#include "storage/PendingTextFile.h"
#include "storage/StorageError.h"
#include "StorageFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

using namespace storage;
using qytest::StorageFixture;

namespace {

class NoteBatchTest : public StorageFixture {};

TEST_F(NoteBatchTest, IdsSkipFilesAndCatalogueLibrariesAndNeverRepeat)
{
    Catalogue catalogue = Catalogue::empty();
    catalogue.addLibrary(qytest::kLib1, "one");
    CatalogueFile::save(paths().catalogueFile, catalogue);
    NoteBatch batch;
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = batch.newId();
        ASSERT_TRUE(isFileId(id));
        ASSERT_NE(id, qytest::kLib1);
        ASSERT_FALSE(QFile::exists(paths().dataDir + id + ".KUU"));
        ASSERT_FALSE(seen.contains(id));
        seen.insert(id);
        ASSERT_TRUE(writeAll(paths().dataDir + id + ".KUU", QByteArray()));
    }
    // Another batch and the single draws of this run never hand out the same ids either.
    NoteBatch other;
    EXPECT_FALSE(seen.contains(other.newId()));
    EXPECT_FALSE(seen.contains(NewFileId(1)));
}

TEST_F(NoteBatchTest, DeferredFilesHoldTheSameBytesAndSyncTogether)
{
    NoteBatch batch;
    const QString id = batch.newId();
    const QString archive = paths().dataDir + id + ".KUU";
    const QString pending = paths().backupDir + qytest::kLib1 + "-" + id + ".BUN";
    const QByteArray page("<HTML><BODY>笔记 note</BODY></HTML>");
    NoteArchive::save(archive, id, page, NoteBatch::kDurability);
    PendingTextFile::write(pending, PendingTextFile::createdContent("line"), NoteBatch::kDurability);
    batch.written(archive);
    batch.written(pending);
    EXPECT_NO_THROW(batch.sync());
    EXPECT_EQ(NoteArchive::load(archive, id).html, page);
    QFile f(pending);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBFline\r\n"));
    EXPECT_FALSE(QFile::exists(PendingTextFile::tempPath(pending)));
}

TEST_F(NoteBatchTest, DiscardRemovesTheBatch)
{
    NoteBatch batch;
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        const QString path = paths().dataDir + batch.newId() + ".KUU";
        ASSERT_TRUE(writeAll(path, QByteArray("x")));
        batch.written(path);
        files << path;
    }
    ASSERT_TRUE(QFile::remove(files[1])); // gone already
    batch.discard();
    for (const QString& path : files)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(batch.files().isEmpty());
}

} // namespace

namespace {

// A batch of two new notes, each with its archive and pending text, written as an import writes them.
struct TwoNotes {
    explicit TwoNotes(NoteBatch& batch, const QString& dataDir, const QString& backupDir)
    {
        for (int i = 0; i < 2; ++i) {
            const QString id = batch.newId();
            archives << dataDir + id + ".KUU";
            pendings << backupDir + qytest::kLib1 + "-" + id + ".BUN";
            NoteArchive::save(archives.last(), id, "<HTML>page</HTML>", NoteBatch::kDurability);
            PendingTextFile::write(pendings.last(), PendingTextFile::createdContent("text"), NoteBatch::kDurability);
            batch.written(archives.last());
            batch.written(pendings.last());
        }
    }
    QStringList archives;
    QStringList pendings;
};

} // namespace

TEST_F(NoteBatchTest, APendingTextAMergePassTookIsNoLossAndIsMarkedWhenTheBatchIsTakenBack)
{
    NoteBatch batch;
    const TwoNotes notes(batch, paths().dataDir, paths().backupDir);
    // A merge pass started meanwhile merged the first note's text and removed the file.
    ASSERT_TRUE(QFile::remove(notes.pendings[0]));
    EXPECT_NO_THROW(batch.sync());

    // Taken back: the files go, and the merged text gets the deletion marker for the next pass.
    batch.discard();
    for (const QString& archive : notes.archives)
        EXPECT_FALSE(QFile::exists(archive));
    EXPECT_TRUE(QFile::exists(notes.pendings[0]));
    EXPECT_EQ(QFileInfo(notes.pendings[0]).size(), 0);
    EXPECT_FALSE(QFile::exists(notes.pendings[1]));
    EXPECT_TRUE(batch.files().isEmpty());
}

TEST_F(NoteBatchTest, AFolderThatCannotBeSyncedFailsTheSync)
{
    // The pending texts' folder is gone when the batch starts: nothing of it can be made durable.
    QDir(paths().backupDir).removeRecursively();
    NoteBatch batch;
    try {
        batch.sync();
        ADD_FAILURE() << "the sync reported success";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("不存在"))) << e.message().toStdString();
    }
}
