// The save-node event: the payload written into the stream and, for the notes tree only, the node's
// LibraryIndexLine in the catalogue's format.
#include "platform/tree/NodeStore.h"
#include "storage/LibraryIndexLine.h"
#include "trees/NodePayload.h"
#include "trees/NodeRecord.h"
#include "trees/NodeSaving.h"

#include <gtest/gtest.h>

using namespace trees;

namespace {

NoteNodeData record(const QString& cap, int lx, int imgIn)
{
    NoteNodeData r;
    r.Cap = cap;
    r.ID = "091213202605140042";
    r.XID = "101213202605140007";
    r.LX = lx;
    r.Ver = 1;
    r.ImgIn = imgIn;
    r.Size = 300;
    r.ModifyTime = "2021-03-05 14:09:07";
    r.CreateTime = r.ModifyTime;
    return r;
}

TEST(NodeSaving, IndexLinesMatchTheCatalogueFormat)
{
    const struct {
        QString cap;
        int lx, imgIn;
    } cases[] = {
        {"abc", 1, 0},
        {QString::fromUtf8("笔记 notes"), 100, 53},
        {"", 1, -7},
        {"a%&#=b", 2147483647, -2147483647 - 1},
    };
    for (const auto& c : cases) {
        const NoteNodeData r = record(c.cap, c.lx, c.imgIn);
        QString line = QStringLiteral("before");
        appendLibraryIndexLine(line, r);
        EXPECT_EQ(line, "before" + storage::LibraryIndexLine::build(r.Cap, r.ID, r.LX, r.ImgIn)) << c.cap.toStdString();
    }
    QString one;
    appendLibraryIndexLine(one, record("abc", 1, 0));
    EXPECT_EQ(one, QStringLiteral("abc%&#=091213202605140042@|$1@|$0@|$@|$@|$@|$@|$@|$=#&%\r"));
}

TEST(NodeSaving, OnlyTheNotesTreeCollectsLines)
{
    platform::NodeStore store;
    platform::TreeNode* node = store.addChild(nullptr);
    nodeRecord(node) = record(QString::fromUtf8("标题"), 1, 0);
    for (const char* tree : {"TreeBJ", "TreeBQ", "TreeHuiShouZhan", "TreeShouCang", "TreeSS"}) {
        QByteArray stream("head");
        QString index;
        saveNodeEvent(QString::fromLatin1(tree), node, stream, index);
        EXPECT_EQ(stream, "head" + encodeNodePayload(*findRecord(node))) << tree;
        EXPECT_EQ(index.isEmpty(), QByteArray(tree) != "TreeBJ") << tree;
    }
}

} // namespace
