// Tree files on disk: saving replaces the whole file, loading never writes, and a tree that failed to
// load is never saved over its unread file.
#include "storage/StorageError.h"
#include "trees/NodeRecord.h"
#include "trees/TreeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::NodeStore;
using platform::TreeNode;
using namespace trees;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TreeNode* addNote(NodeStore& store, TreeNode* parent, const QString& cap, const QString& id)
{
    TreeNode* n = store.addChild(parent);
    NoteNodeData& r = nodeRecord(n);
    r.Cap = cap;
    r.ID = id;
    r.XID = "101213202605140007";
    r.LX = 1;
    r.Ver = 1;
    return n;
}

} // namespace

TEST(TreeFile, SaveAndLoadRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.KUU");
    NodeStore store;
    TreeNode* a = addNote(store, nullptr, "a", "111111111111111111");
    addNote(store, a, QString::fromUtf8("乙"), "222222222222222222");
    store.setExpanded(a, true);
    QString index;
    SaveTreeFile(store, path, &index);
    EXPECT_EQ(index.count(u'\r'), 2);
    EXPECT_EQ(readAll(path), TreeStreamOf(store));

    NodeStore back;
    LoadTreeFile(back, path, true);
    ASSERT_EQ(back.totalCount(), 2);
    EXPECT_TRUE(back.topLevel(0)->isExpanded());
    EXPECT_EQ(findRecord(back.topLevel(0)->child(0))->Cap, QString::fromUtf8("乙"));
    EXPECT_TRUE(failedTreeFile(back).isEmpty());
}

TEST(TreeFile, MissingOrEmptyFileLeavesAnEmptyTree)
{
    QTemporaryDir dir;
    NodeStore store;
    addNote(store, nullptr, "x", "111111111111111111");
    LoadTreeFile(store, dir.filePath("missing.KUU"), true);
    EXPECT_TRUE(store.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing.KUU")));

    writeAll(dir.filePath("empty.KUU"), {});
    addNote(store, nullptr, "x", "111111111111111111");
    LoadTreeFile(store, dir.filePath("empty.KUU"), true);
    EXPECT_TRUE(store.isEmpty());
    EXPECT_EQ(QFileInfo(dir.filePath("empty.KUU")).size(), 0);
}

TEST(TreeFile, LoadingNeverWritesEvenWhenCaptionsDifferFromTitles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.KUU");
    NodeStore store;
    addNote(store, nullptr, "old", "111111111111111111");
    QByteArray bytes = TreeStreamOf(store);
    // Make the caption chunk say "new" ("old" in UTF-16 is the last 6 bytes).
    bytes.replace(bytes.size() - 6, 6, QByteArray("n\0e\0w\0", 6));
    writeAll(path, bytes);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
    const QDateTime stamp = QFileInfo(path).lastModified();

    NodeStore tags;
    LoadTreeFile(tags, path, true);
    EXPECT_EQ(findRecord(tags.topLevel(0))->Cap, QStringLiteral("new"));
    NodeStore bin;
    LoadTreeFile(bin, path, false);
    EXPECT_EQ(findRecord(bin.topLevel(0))->Cap, QStringLiteral("old"));

    EXPECT_EQ(readAll(path), bytes);
    EXPECT_EQ(QFileInfo(path).lastModified(), stamp);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"t.KUU"});
}

TEST(TreeFile, FailedLoadRefusesSavingOverThatFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lib.KUU");
    NodeStore store;
    addNote(store, nullptr, "a", "111111111111111111");
    addNote(store, nullptr, "b", "222222222222222222");
    SaveTreeFile(store, path);
    QByteArray damaged = readAll(path);
    damaged.chop(3); // the second node is cut
    writeAll(path, damaged);

    NodeStore partial;
    EXPECT_THROW(LoadTreeFile(partial, path, true), TreeStreamError);
    EXPECT_EQ(partial.topLevelCount(), 2); // the node being read stays
    EXPECT_FALSE(failedTreeFile(partial).isEmpty());

    addNote(partial, nullptr, "c", "333333333333333333");
    EXPECT_THROW(SaveTreeFile(partial, path), storage::FileError);
    EXPECT_EQ(readAll(path), damaged);
    // Other files can still be written, and a good load lifts the guard.
    EXPECT_NO_THROW(SaveTreeFile(partial, dir.filePath("other.KUU")));
    LoadTreeFile(partial, dir.filePath("other.KUU"), true);
    EXPECT_TRUE(failedTreeFile(partial).isEmpty());
    EXPECT_NO_THROW(SaveTreeFile(partial, path));
}

TEST(TreeFile, FolderInPlaceOfTheFileIsAnError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lib.KUU");
    ASSERT_TRUE(QDir(dir.path()).mkdir("lib.KUU"));
    NodeStore back;
    EXPECT_THROW(LoadTreeFile(back, path, true), storage::FileError);
    EXPECT_THROW(SaveTreeFile(back, path), storage::FileError);
}

TEST(TreeFile, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString sub = dir.filePath("gone");
    NodeStore store;
    addNote(store, nullptr, "a", "111111111111111111");
    EXPECT_THROW(SaveTreeFile(store, sub + "/t.KUU"), storage::FileError);
    EXPECT_EQ(store.totalCount(), 1);
}
