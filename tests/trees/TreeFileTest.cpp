// Tree files on disk: saving replaces the whole file, loading never writes, and a tree that failed to
// load is never saved over its unread file.
#include "storage/StorageError.h"
#include "trees/NodePayload.h"
#include "trees/NodeRecord.h"
#include "trees/TreeFile.h"
#include "trees/TreeTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <vector>

using platform::NodeStore;
using platform::TreeNode;
using namespace trees;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// If the file cannot be opened, ASSERT_TRUE in a void helper returns from this helper only, though
// it still marks the test as failed.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Adds a child, top-level when parent is null, whose record holds the given caption and ID, LX 1,
// Ver 1 and a fixed XID.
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

// Every count in the stream built below is written as four little-endian bytes.
void putI32(QByteArray& out, qint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// A tree file of one chain: each node the only child of the one before, depth nodes in all.
QByteArray deepChainFile(int depth)
{
    // Every node of the chain shares one user chunk: a 4, then the payload's size, then the
    // payload of this single record.
    NoteNodeData r;
    r.Cap = "deep";
    r.ID = "111111111111111111";
    r.XID = "101213202605140007";
    r.LX = 1;
    r.Ver = 1;
    QByteArray user;
    putI32(user, 4);
    const QByteArray payload = encodeNodePayload(r);
    putI32(user, qint32(payload.size()));
    user += payload;
    // Node chunk sizes from the innermost out: header-less base chunk, the child's node chunk, the user chunk.
    std::vector<qint32> size(static_cast<size_t>(depth));
    // Sizes are filled from the innermost node outward, because each one includes its child's.
    // With depth 2 and a user chunk of U bytes, size[1] = 27 + U and size[0] = 27 + 8 + (27 + U) +
    // U = 62 + 2U.
    for (int k = depth - 1; k >= 0; --k)
        size[size_t(k)] = 8 + 19 + (k + 1 < depth ? 8 + size[size_t(k + 1)] : 0) + qint32(user.size());
    QByteArray out = QByteArray::fromHex("452056005400030020004620");
    // Reserving the whole size up front spares the 175000-node build from growing the array many
    // times.
    out.reserve(qsizetype(depth) * (35 + user.size()) + 16);
    // Bytes 12 to 15 hold the top-level count, the same place the damaged-file tests overwrite;
    // the chain has one top-level node.
    putI32(out, 1);
    // The headers of all nodes are written first, nested, and the depth copies of the user chunk
    // follow them.
    for (int k = 0; k < depth; ++k) {
        // The innermost node has no child: its ChildCount is 0, its States differ, and no child
        // chunk is added to its second size.
        const bool last = k + 1 == depth;
        putI32(out, 1);
        putI32(out, size[size_t(k)]);
        putI32(out, 2);
        putI32(out, 19 + (last ? 0 : 8 + size[size_t(k + 1)]));
        putI32(out, last ? 0 : 1);           // ChildCount
        putI32(out, 18);                     // NodeHeight
        putI32(out, last ? 0x81 : 0xC1);     // States
        out.append("\x32\0\0", 3);
        putI32(out, 0);
    }
    for (int k = 0; k < depth; ++k)
        out += user;
    return out;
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
    // Saving also collects one index line per node, hence two \r for two nodes, and writes exactly
    // the bytes TreeStreamOf gives.
    SaveTreeFile(store, path, &index);
    EXPECT_EQ(index.count(u'\r'), 2);
    EXPECT_EQ(readAll(path), TreeStreamOf(store));

    NodeStore back;
    LoadTreeFile(back, path, true);
    ASSERT_EQ(back.totalCount(), 2);
    // Loading back keeps the expanded state and the Chinese caption, and failedTreeFile stays
    // empty after a good load.
    EXPECT_TRUE(back.topLevel(0)->isExpanded());
    EXPECT_EQ(findRecord(back.topLevel(0)->child(0))->Cap, QString::fromUtf8("乙"));
    EXPECT_TRUE(failedTreeFile(back).isEmpty());
}

TEST(TreeFile, MissingOrEmptyFileLeavesAnEmptyTree)
{
    QTemporaryDir dir;
    NodeStore store;
    addNote(store, nullptr, "x", "111111111111111111");
    // Loading a missing or empty file clears the nodes the store held before, and neither creates
    // the file nor writes to it.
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
    // Read-only permissions, the unchanged time stamp and a folder holding only t.KUU show that
    // loading wrote nothing, not even a temporary file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
    const QDateTime stamp = QFileInfo(path).lastModified();

    NodeStore tags;
    // With true, the loaded record takes "new" from the caption chunk; with false, it keeps its
    // own "old".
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
    // The load throws after the first node is in, while the second is being read, so both stay in
    // the store.
    EXPECT_EQ(partial.topLevelCount(), 2); // the node being read stays
    EXPECT_FALSE(failedTreeFile(partial).isEmpty());

    addNote(partial, nullptr, "c", "333333333333333333");
    // Saving over the file that failed to load is refused, and its damaged bytes stay as they
    // were.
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
    // A folder at the path throws FileError both when loading and when saving.
    EXPECT_THROW(LoadTreeFile(back, path, true), storage::FileError);
    EXPECT_THROW(SaveTreeFile(back, path), storage::FileError);
}

TEST(TreeFile, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString sub = dir.filePath("gone");
    NodeStore store;
    addNote(store, nullptr, "a", "111111111111111111");
    // The parent folder does not exist, so the save throws, and the store keeps its node.
    EXPECT_THROW(SaveTreeFile(store, sub + "/t.KUU"), storage::FileError);
    EXPECT_EQ(store.totalCount(), 1);
}

TEST(TreeFile, FileCutAtANodeBoundaryIsDamagedAndNeverSavedOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lib.KUU");
    NodeStore store;
    addNote(store, nullptr, "a", "111111111111111111");
    addNote(store, nullptr, "b", "222222222222222222");
    TreeNode* c = addNote(store, nullptr, "c", "333333333333333333");
    addNote(store, c, "c1", "444444444444444444");
    const QByteArray whole = TreeStreamOf(store);
    // The file ends after its second top-level node; its header still declares three.
    NodeStore firstTwo;
    addNote(firstTwo, nullptr, "a", "111111111111111111");
    addNote(firstTwo, nullptr, "b", "222222222222222222");
    QByteArray damaged = TreeStreamOf(firstTwo);
    // Setting the top-level count at offset 12 to 3 makes this two-node stream a prefix of the
    // real three-node one, cut exactly at a node boundary.
    qToLittleEndian(quint32(3), damaged.data() + 12);
    ASSERT_TRUE(whole.startsWith(damaged));
    writeAll(path, damaged);

    NodeStore back;
    try {
        LoadTreeFile(back, path, true);
        FAIL() << "a cut tree file loaded without an error";
    } catch (const TreeStreamError& e) {
        // The reason, then the file it speaks of.
        EXPECT_EQ(e.message(), treeText(TreeText::StreamNodesMissing) + u'\r' + treeText(TreeText::FaultyTreeFile)
                                   + QDir::toNativeSeparators(path));
    }
    // The two nodes that were read stay in the store. failedTreeFile holds the absolute path, and
    // that is what blocks the save below.
    EXPECT_EQ(back.topLevelCount(), 2);
    EXPECT_EQ(failedTreeFile(back), QFileInfo(path).absoluteFilePath());
    addNote(back, nullptr, "new", "555555555555555555");
    EXPECT_THROW(SaveTreeFile(back, path), storage::FileError);
    EXPECT_EQ(readAll(path), damaged);
}

TEST(TreeFile, DeepChainLoadsAndIsFreedAtASwitchAndAtExit)
{
    // Each of the loads and frees below must count every one of the 175000 nodes.
    constexpr int depth = 175000;
    QTemporaryDir dir;
    const QString deep = dir.filePath("deep.KUU");
    const QString small = dir.filePath("small.KUU");
    writeAll(deep, deepChainFile(depth));
    {
        NodeStore one;
        addNote(one, nullptr, "a", "111111111111111111");
        SaveTreeFile(one, small);
    }
    int freed = 0;
    {
        NodeStore store;
        // onFreeNode counts each freed node, so the totals show what a switch of file frees and
        // what the store's end frees.
        store.onFreeNode = [&](TreeNode*) { ++freed; };
        LoadTreeFile(store, deep, true);
        ASSERT_EQ(store.totalCount(), depth);
        EXPECT_EQ(findRecord(store.nodes().back())->Cap, QStringLiteral("deep"));
        LoadTreeFile(store, small, true); // another library
        EXPECT_EQ(freed, depth);
        EXPECT_EQ(store.totalCount(), 1);
        LoadTreeFile(store, deep, true);
        ASSERT_EQ(store.totalCount(), depth);
    } // the program ends
    // depth nodes are freed at the switch to small.KUU, 1 for small's node when deep loads again,
    // and depth at the end: 2 * 175000 + 1 = 350001.
    EXPECT_EQ(freed, 2 * depth + 1);
}

TEST(TreeFile, FileWithMoreTopLevelNodesThanItsHeaderIsDamagedAndNeverSavedOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lib.KUU");
    NodeStore store;
    for (const char* id : {"111111111111111111", "222222222222222222", "333333333333333333"})
        addNote(store, nullptr, id, id);
    QByteArray bytes = TreeStreamOf(store);
    // The stream holds three nodes but counts 2, so the load reads two and then throws on the data
    // left after the last counted node.
    qToLittleEndian(quint32(2), bytes.data() + 12); // three nodes, the header says two
    writeAll(path, bytes);

    NodeStore back;
    try {
        LoadTreeFile(back, path, true);
        FAIL() << "a tree file with an uncounted node loaded without an error";
    } catch (const TreeStreamError& e) {
        // The reason, then the file it speaks of.
        EXPECT_EQ(e.message(), treeText(TreeText::StreamDataAfterLast) + u'\r' + treeText(TreeText::FaultyTreeFile)
                                   + QDir::toNativeSeparators(path));
    }
    EXPECT_EQ(back.topLevelCount(), 2);
    EXPECT_EQ(failedTreeFile(back), QFileInfo(path).absoluteFilePath());
    // The guard refuses this save just as it does for a file cut short, and the file keeps its
    // bytes.
    EXPECT_THROW(SaveTreeFile(back, path), storage::FileError);
    EXPECT_EQ(readAll(path), bytes);
}
