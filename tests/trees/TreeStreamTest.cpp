// The tree file stream: byte-exact writing, reading back states and records, and the reader's answers
// to short, foreign and damaged streams.
#include "trees/NodePayload.h"
#include "trees/NodeRecord.h"
#include "trees/TreeFile.h"
#include "trees/TreeStream.h"
#include "trees/TreeTexts.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <gtest/gtest.h>

using platform::NodeStore;
using platform::TreeNode;
using namespace trees;

namespace {

// The 19-character stamp used as both ModifyTime and CreateTime, matching the two stamp items of
// the worked examples.
const QString kStamp = QStringLiteral("2021-03-05 14:09:07");
// The 18-character value stored as XID by every note these tests build.
const QString kLib = QStringLiteral("101213202605140007");

// Lets the fixtures be written as hex dumps and compared through toHex(), so a failure prints both
// streams in the same form.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// The worked example: one note "A", states 0x81, LX 1, Ver 1, ImgIn 0, Size 300, two 19-character stamps.
const QByteArray kOneNote = hex(
    "4520560054000300200046200100000001000000a60000000200000013000000"
    "0000000012000000810000003200000000000004000000790000001200000030"
    "3931323133323032363035313430303432010000004101000000311200000031"
    "3031323133323032363035313430303037010000003101000000300000000003"
    "00000033303013000000323032312d30332d30352031343a30393a3037130000"
    "00323032312d30332d30352031343a30393a303703000000020000004100");

// Parent "P" (initialized, expanded, has children, visible, selected) with a hidden child "笔记" in the bin
// (LX 100, ImgIn 53, Size -5).
const QByteArray kParentAndHiddenChild = hex(
    "45205600540003002000462001000000010000003501000002000000ca000000"
    "0100000012000000e10100003200000000000001000000af0000000200000013"
    "0000000000000012000000010000003200000000000004000000800000001200"
    "000031313132313332303236303531343030303206000000e7ac94e8aeb00300"
    "0000313030120000003130313231333230323630353134303030370100000031"
    "02000000353300000000020000002d3513000000323032312d30332d30352031"
    "343a30393a303713000000323032312d30332d30352031343a30393a30370300"
    "000004000000147bb08b04000000510000001200000030393132313332303236"
    "3035313430303432010000005001000000311200000031303132313332303236"
    "3035313430303037010000003101000000300000000001000000300000000000"
    "00000003000000020000005000");

// Fills exactly the fields that kOneNote encodes; the other fields keep their defaults, so any
// change to the defaults shows up in the byte-for-byte tests.
NoteNodeData noteA()
{
    NoteNodeData r;
    r.Cap = "A";
    r.ID = "091213202605140042";
    r.XID = kLib;
    r.LX = 1;
    r.Ver = 1;
    r.ImgIn = 0;
    r.Size = 300;
    r.ModifyTime = kStamp;
    r.CreateTime = kStamp;
    return r;
}

// Builds the tree that kParentAndHiddenChild encodes: one top-level node with one child, the child
// carrying the unusual values (LX 100, ImgIn 53, a negative Size and a non-ASCII caption).
void buildParentAndHiddenChild(NodeStore& store)
{
    TreeNode* p = store.addChild(nullptr);
    NoteNodeData& pr = nodeRecord(p);
    pr.Cap = "P";
    pr.ID = "091213202605140042";
    pr.XID = kLib;
    pr.LX = 1;
    pr.Ver = 1;
    TreeNode* c = store.addChild(p);
    NoteNodeData& cr = nodeRecord(c);
    cr.Cap = QString::fromUtf8("笔记");
    cr.ID = "111213202605140002";
    cr.XID = kLib;
    cr.LX = 100;
    cr.Ver = 1;
    cr.ImgIn = 53;
    cr.Size = -5;
    cr.ModifyTime = kStamp;
    cr.CreateTime = kStamp;
    // The parent gets 0x1E1 and the child only 0x01, so the child is written without the visible
    // and selected bits that ReadsStatesAndRecordsBack checks for.
    store.setStates(p, 0x1E1);
    store.setStates(c, 0x01);
}

// Turns a TreeStreamError into its message and a successful load into an empty string; exceptions
// of any other type still propagate and fail the test.
QString loadError(const QByteArray& bytes, NodeStore& store)
{
    try {
        LoadTreeStream(store, bytes, true);
    } catch (const TreeStreamError& e) {
        return e.message();
    }
    return {};
}

// Little-endian 4-byte integer, the byte order of every count and size in the stream.
QByteArray i32(qint32 v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}

// A chunk is an 8-byte header (type, then body length) followed by the body; for example chunk(3,
// "A\0") is 10 bytes, which is the caption cost the size tests subtract.
QByteArray chunk(qint32 type, const QByteArray& body) { return i32(type) + i32(qint32(body.size())) + body; }

// 4+4+4+3+4 = 19 bytes, the same layout as the base chunk of kOneNote; children and states are the
// only fields the tests vary.
QByteArray baseRecord(quint32 children, quint32 states = 0x81)
{
    return i32(qint32(children)) + i32(18) + i32(qint32(states)) + QByteArray("\x32\0\0", 3) + i32(0);
}

// 12 bytes of magic plus the 4-byte top-level node count give the 16-byte header that every stream
// starts with.
QByteArray magicAndCount(quint32 count) { return hex("452056005400030020004620") + i32(qint32(count)); }

} // namespace

// 190 bytes = 16 header + 8 for the node chunk's header + 166 for its body, which holds the base
// chunk, the payload chunk and the caption chunk.
TEST(TreeStream, WritesTheWorkedExampleByteForByte)
{
    NodeStore store;
    nodeRecord(store.addChild(nullptr)) = noteA();
    QString index;
    const QByteArray bytes = TreeStreamOf(store, &index);
    EXPECT_EQ(bytes.size(), 190);
    EXPECT_EQ(bytes.toHex(), kOneNote.toHex());
    // An index line holds the caption, the ID, LX, ImgIn and then empty fields, and ends with a
    // carriage return.
    EXPECT_EQ(index, QStringLiteral("A%&#=091213202605140042@|$1@|$0@|$@|$@|$@|$@|$@|$=#&%\r"));
}

TEST(TreeStream, WritesExpandedSelectedAndHiddenNodesByteForByte)
{
    NodeStore store;
    buildParentAndHiddenChild(store);
    QString index;
    EXPECT_EQ(TreeStreamOf(store, &index).toHex(), kParentAndHiddenChild.toHex());
    // Children's lines come before their parent's.
    EXPECT_TRUE(index.startsWith(QString::fromUtf8("笔记%&#=111213202605140002@|$100@|$53@|$")));
    EXPECT_TRUE(index.endsWith(QStringLiteral("P%&#=091213202605140042@|$1@|$0@|$@|$@|$@|$@|$@|$=#&%\r")));
}

// Loading the second fixture must restore tree shape, visibility and selection from the states
// word, and keep the record fields, including a negative Size.
TEST(TreeStream, ReadsStatesAndRecordsBack)
{
    NodeStore store;
    LoadTreeStream(store, kParentAndHiddenChild, true);
    ASSERT_EQ(store.topLevelCount(), 1);
    TreeNode* p = store.topLevel(0);
    ASSERT_EQ(p->childCount(), 1);
    TreeNode* c = p->child(0);
    EXPECT_TRUE(p->isExpanded());
    EXPECT_TRUE(p->isSelected());
    EXPECT_TRUE(p->isVisible());
    EXPECT_FALSE(c->isVisible());
    EXPECT_FALSE(c->isSelected());
    // Only the parent comes back selected, because the child's states word lacks the selected bit.
    EXPECT_EQ(store.selectedNodes(), std::vector<TreeNode*>{p});
    EXPECT_EQ(findRecord(c)->Cap, QString::fromUtf8("笔记"));
    EXPECT_EQ(findRecord(c)->Size, -5);
    EXPECT_EQ(findRecord(c)->LX, 100);
    // What was read writes the same bytes again.
    EXPECT_EQ(TreeStreamOf(store).toHex(), kParentAndHiddenChild.toHex());
}

// With no nodes the stream is the header alone, with a zero count.
TEST(TreeStream, EmptyTreeIsMagicAndZeroCount)
{
    NodeStore store;
    const QByteArray bytes = TreeStreamOf(store);
    EXPECT_EQ(bytes.toHex(), QByteArray("45205600540003002000462000000000"));
    // The store is not empty before the load, so the load must replace its contents rather than
    // append to them.
    store.addChild(nullptr);
    LoadTreeStream(store, bytes, true);
    EXPECT_TRUE(store.isEmpty());
}

TEST(TreeStream, PayloadsFollowDescendantsSoIndexLinesArePostOrder)
{
    // A(B, C(D)), E gives B, D, C, A, E.
    NodeStore store;
    // Caption and ID are the same text, so each index line can be matched back to its node by its
    // title.
    auto add = [&](TreeNode* parent, const char* cap) {
        TreeNode* n = store.addChild(parent);
        nodeRecord(n).Cap = cap;
        nodeRecord(n).ID = cap;
        return n;
    };
    TreeNode* a = add(nullptr, "A");
    add(a, "B");
    add(add(a, "C"), "D");
    add(nullptr, "E");
    QString index;
    TreeStreamOf(store, &index);
    // The text before the first separator of each line is the caption, which gives the order in
    // which the lines were written.
    QStringList titles;
    for (const QString& line : index.split(u'\r', Qt::SkipEmptyParts))
        titles << line.section(QStringLiteral("%&#="), 0, 0);
    EXPECT_EQ(titles, (QStringList{"B", "D", "C", "A", "E"}));
}

// The caption chunk is left out in two cases: when the title is empty, and when the node's states
// lack the initialized bit.
TEST(TreeStream, NoCaptionChunkForEmptyTitlesOrUninitializedNodes)
{
    NodeStore store;
    TreeNode* n = store.addChild(nullptr);
    nodeRecord(n) = noteA();
    const qsizetype withCaption = TreeStreamOf(store).size();
    nodeRecord(n).Cap.clear();
    // Clearing Cap also takes one byte out of the payload, because the payload stores the caption
    // as a length-prefixed item.
    EXPECT_EQ(TreeStreamOf(store).size(), withCaption - 1 /*"A"*/ - 10 /*header + 2 bytes*/);

    nodeRecord(n).Cap = "A";
    store.setStates(n, platform::NodeState::Visible); // read from a file without the initialized bit
    // Here only the caption chunk goes; the payload still carries "A", so the difference is
    // exactly 10.
    EXPECT_EQ(TreeStreamOf(store).size(), withCaption - 10);
}

TEST(TreeStream, StatesNeverKeptInFilesAreCleared)
{
    NodeStore store;
    TreeNode* n = store.addChild(nullptr);
    nodeRecord(n) = noteA();
    // Bits outside those the writer keeps are set on purpose, to show they never reach the file.
    store.setStates(n, 0x81 | 0x2216 | 0xFFFE0000u);
    const QByteArray bytes = TreeStreamOf(store);
    // Offset 40 = 16 header + 8 node chunk header + 8 base chunk header + 4 children + 4 for the
    // next field, which puts it at the states word.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 40), 0x81u);
}

// Each case fails before any node is read, so the store must stay empty.
TEST(TreeStream, ReaderRejectsShortAndForeignStreams)
{
    struct Case {
        QByteArray bytes;
        TreeTextKey message;
    };
    const QByteArray magic = hex("452056005400030020004620");
    QByteArray version4 = magic;
    version4[6] = 4;
    QByteArray version2 = magic;
    version2[6] = 2;
    QByteArray wrongUnit = magic;
    wrongUnit[10] = 0x47;
    // 1 or 11 bytes cannot hold the 12-byte magic; 12 or 15 bytes hold the magic but not the
    // 4-byte count; byte 6 carries the version and byte 10 the format.
    const Case cases[] = {
        {QByteArray(1, 'E'), TreeText::StreamNotEnoughData},
        {magic.left(11), TreeText::StreamNotEnoughData},
        {magic, TreeText::StreamCutShort},
        {magic + QByteArray(3, 0), TreeText::StreamCutShort},
        {version4 + i32(0), TreeText::StreamUnknownVersion},
        {version2 + i32(0), TreeText::StreamUnknownVersion},
        {wrongUnit + i32(0), TreeText::StreamWrongFormat},
        {QByteArray(16, 'x'), TreeText::StreamWrongFormat},
    };
    for (const Case& c : cases) {
        NodeStore store;
        EXPECT_EQ(loadError(c.bytes, store), treeText(c.message)) << c.bytes.toHex().constData();
        EXPECT_TRUE(store.isEmpty());
    }
}

// Byte 8 is changed from its usual value, yet the load succeeds and yields the one note, so the
// reader does not compare that part of the magic.
TEST(TreeStream, FifthUnitIsNotCompared)
{
    QByteArray bytes = kOneNote;
    bytes[8] = 'x';
    NodeStore store;
    EXPECT_EQ(loadError(bytes, store), QString());
    EXPECT_EQ(store.topLevelCount(), 1);
}

TEST(TreeStream, StreamCutAtANodeBoundaryOrRunningPastTheCountIsDamaged)
{
    // Dropping the 16-byte header leaves one whole top-level node chunk, which is repeated to
    // build streams with a chosen count.
    const QByteArray node = kOneNote.mid(16);
    const QString missing = treeText(TreeText::StreamNodesMissing);
    const QString beyond = treeText(TreeText::StreamDataAfterLast);
    struct Case {
        const char* what;
        quint32 count;
        int nodes;
        QString error;
        int loaded;
    } cases[] = {
        {"count 3, one node", 3, 1, missing, 1},
        {"count 2, two nodes", 2, 2, QString(), 2},
        {"count 3, two nodes", 3, 2, missing, 2},
        {"count 1, no node", 1, 0, missing, 0},
        {"count 1, two nodes", 1, 2, beyond, 1},
        {"count 0, one node", 0, 1, beyond, 0},
    };
    for (const Case& c : cases) {
        // The nodes before the fault stay loaded; with count 1 and two nodes the first node is
        // kept and the second is reported as data after the last node.
        const QByteArray bytes = magicAndCount(c.count) + node.repeated(c.nodes);
        NodeStore store;
        EXPECT_EQ(loadError(bytes, store), c.error) << c.what;
        EXPECT_EQ(store.topLevelCount(), c.loaded) << c.what;
    }
    // One stray byte after the last counted node.
    NodeStore store;
    // Even one trailing byte past the last counted node is an error, but the two nodes already
    // read stay in the store.
    EXPECT_EQ(loadError(magicAndCount(2) + node.repeated(2) + QByteArray(1, '\0'), store), beyond);
    EXPECT_EQ(store.topLevelCount(), 2);
}

// An unknown chunk type 9 is skipped, trailing bytes after the payload's items are ignored, and a
// caption chunk placed after the payload still loads.
TEST(TreeStream, UnknownChunksAndLongUserChunksAreSkipped)
{
    const QByteArray payload = encodeNodePayload(noteA()) + QByteArray("tail");
    const QByteArray node = chunk(1, chunk(2, baseRecord(0)) + chunk(9, "zzz") + chunk(4, payload) + chunk(3, QByteArray("A\0", 2)));
    NodeStore store;
    EXPECT_EQ(loadError(magicAndCount(1) + node, store), QString());
    ASSERT_EQ(store.topLevelCount(), 1);
    EXPECT_EQ(*findRecord(store.topLevel(0)), noteA());
}

// Payload items are length-prefixed UTF-8 text with integers written as decimal digits; the third
// item holds LX, so "x" cannot be parsed.
TEST(TreeStream, BadIntegerStopsAtThatNodeKeepingWhatWasRead)
{
    NoteNodeData bad = noteA();
    QByteArray payload;
    auto item = [&](const QByteArray& b) { payload += i32(qint32(b.size())) + b; };
    item(bad.ID.toUtf8());
    item("A");
    item("x");
    const QByteArray first = chunk(1, chunk(2, baseRecord(0)) + chunk(4, encodeNodePayload(noteA())));
    const QByteArray second = chunk(1, chunk(2, baseRecord(0)) + chunk(4, payload));
    const QByteArray third = first;
    NodeStore store;
    // The message quotes the item that failed, and the third node is never read.
    EXPECT_EQ(loadError(magicAndCount(3) + first + second + third, store),
              treeMessage(TreeText::StreamBadInteger, {QString::fromUtf8("“x”")}));
    // The faulty node is attached with the items before the fault; the third node never comes.
    ASSERT_EQ(store.topLevelCount(), 2);
    EXPECT_EQ(findRecord(store.topLevel(1))->ID, bad.ID);
    EXPECT_EQ(findRecord(store.topLevel(1))->Cap, QStringLiteral("A"));
    // An empty integer item is not a number either.
    payload.clear();
    item("1");
    item("A");
    item("");
    // The store still holds nodes from the previous load here; only the error message is checked.
    EXPECT_EQ(loadError(magicAndCount(1) + chunk(1, chunk(4, payload)), store),
              treeMessage(TreeText::StreamBadInteger, {QString::fromUtf8("“”")}));
}

// Each case is a single top-level node whose size, nesting or payload items disagree with the
// bytes around them.
TEST(TreeStream, DamagedSizesAndCountsFailWithCorruptData)
{
    const QByteArray good = chunk(4, encodeNodePayload(noteA()));
    struct Case {
        const char* what;
        QByteArray node; // a top-level node chunk
        QString message;
    };
    QByteArray oddCaption = chunk(1, chunk(2, baseRecord(0)) + chunk(3, QByteArray("A\0x", 3)) + good);
    // An unknown chunk with a negative size and a caption with a negative size both fail as bad
    // chunk sizes, while sizes running past the node's end fail as data after the node's end.
    const Case cases[] = {
        {"anchor missing", chunk(2, baseRecord(0)), treeText(TreeText::StreamAnchorMissing)},
        {"unknown chunk with a negative size", chunk(1, chunk(2, baseRecord(0)) + i32(9) + i32(-16)),
         treeText(TreeText::StreamBadChunkSize)},
        {"caption with a negative size", chunk(1, i32(3) + i32(-2)), treeText(TreeText::StreamBadChunkSize)},
        {"sub-chunk past the node's end", chunk(1, i32(9) + i32(100) + QByteArray(8, 0)), treeText(TreeText::StreamDataAfterNodeEnd)},
        {"header cut by the node's end", chunk(1, QByteArray(5, 0)), treeText(TreeText::StreamDataAfterNodeEnd)},
        {"base record cut by the node's end", chunk(1, i32(2) + i32(19) + QByteArray(4, 0)), treeText(TreeText::StreamDataAfterNodeEnd)},
        {"negative node size", i32(1) + i32(-8), treeText(TreeText::StreamDataAfterNodeEnd)},
        {"node past the stream's end", i32(1) + i32(1000) + good, treeText(TreeText::StreamCutShort)},
        {"huge child count", chunk(1, chunk(2, baseRecord(0x7FFFFFFF))), treeText(TreeText::StreamDataAfterNodeEnd)},
        {"child past its parent's end", chunk(1, chunk(2, baseRecord(1))) + chunk(2, baseRecord(0)),
         treeText(TreeText::StreamDataAfterNodeEnd)},
        {"payload count past its chunk", chunk(1, chunk(4, i32(50) + QByteArray(10, 'x'))), treeText(TreeText::StreamBadRecord)},
        {"negative payload count", chunk(1, chunk(4, i32(-1) + QByteArray(10, 'x'))), treeText(TreeText::StreamBadRecord)},
        {"payload short of ten items", chunk(1, chunk(4, i32(1) + QByteArray("1"))), treeText(TreeText::StreamBadRecord)},
    };
    for (const Case& c : cases) {
        NodeStore store;
        EXPECT_EQ(loadError(magicAndCount(1) + c.node, store), c.message) << c.what;
    }
    // An odd caption size reads size/2 units and goes on at the chunk's end.
    NodeStore store;
    EXPECT_EQ(loadError(magicAndCount(1) + oddCaption, store), QString());
    EXPECT_EQ(findRecord(store.topLevel(0))->Cap, QStringLiteral("A"));
}

// A payload chunk whose size is negative is skipped without consuming a body, so the empty payload
// chunk after it is read as the next chunk; an unknown chunk with a negative size fails instead.
TEST(TreeStream, UserChunkOfSizeZeroOrLessIsSkipped)
{
    const QByteArray node = chunk(1, chunk(2, baseRecord(0)) + i32(4) + i32(-5) + chunk(4, {}));
    NodeStore store;
    EXPECT_EQ(loadError(magicAndCount(1) + node, store), QString());
    EXPECT_EQ(store.topLevelCount(), 1);
}

TEST(TreeStream, PartialTreeKeepsNodesUpToTheFault)
{
    // Top-level node 1 fine, node 2 has two children, the second child damaged.
    const QByteArray good = chunk(4, encodeNodePayload(noteA()));
    const QByteArray okLeaf = chunk(1, chunk(2, baseRecord(0)) + good);
    const QByteArray badLeaf = chunk(1, i32(9) + i32(-1));
    // A node's children sit inside its base chunk after the 19-byte record, and its payload
    // follows that chunk.
    const QByteArray parent = chunk(1, chunk(2, baseRecord(2) + okLeaf + badLeaf) + good);
    NodeStore store;
    EXPECT_EQ(loadError(magicAndCount(3) + okLeaf + parent + okLeaf, store),
              treeText(TreeText::StreamBadChunkSize));
    ASSERT_EQ(store.topLevelCount(), 2);
    // Both children count: the good leaf and the damaged one being read when the error came; the
    // third top-level node is never reached.
    EXPECT_EQ(store.topLevel(1)->childCount(), 2); // the node being read is attached
}

// A chain of nodes, each the only child of the one before: written and read without keeping a tree.
class Chain final : public TreeStreamSource, public TreeStreamSink {
public:
    // Nodes are the integers 1..depth cast to handles; a null parent reads as 0, so
    // firstChild(nullptr) is node 1 and node depth has no child.
    explicit Chain(std::intptr_t depth)
        : m_depth(depth)
    {
    }
    // Source: node k (1..depth) as a handle.
    TreeStreamSource::Node firstChild(TreeStreamSource::Node parent) const override
    {
        const auto k = std::intptr_t(parent);
        return k < m_depth ? reinterpret_cast<TreeStreamSource::Node>(k + 1) : nullptr;
    }
    TreeStreamSource::Node nextSibling(TreeStreamSource::Node) const override { return nullptr; }
    std::uint32_t childCount(TreeStreamSource::Node parent) const override
    {
        return std::intptr_t(parent) < m_depth ? 1 : 0;
    }
    NodeBase base(TreeStreamSource::Node) const override { return {}; }
    void writePayload(TreeStreamSource::Node, QByteArray& stream) override { stream += "p"; }
    QString caption(TreeStreamSource::Node) const override { return QStringLiteral("c"); }
    // Sink: counts what arrives.
    TreeStreamSink::Node addNode(TreeStreamSink::Node) override { return reinterpret_cast<TreeStreamSink::Node>(++added); }
    void setBase(TreeStreamSink::Node, const NodeBase&) override {}
    // Adds one only when the payload is exactly the single byte the source wrote, so the count
    // also checks the bytes that came back.
    void loadPayload(TreeStreamSink::Node, QByteArrayView p) override { payloads += p == "p"; }
    void newText(TreeStreamSink::Node, const QString& c) override { captions += c == u"c"; }
    std::intptr_t added = 0, payloads = 0, captions = 0;

private:
    std::intptr_t m_depth;
};

TEST(TreeStream, DeepNestingNeedsNoRecursion)
{
    // With 300000 levels, a writer or reader that recursed once per level could exhaust the stack;
    // all three counts must reach the full depth.
    constexpr std::intptr_t depth = 300000;
    Chain chain(depth);
    const QByteArray bytes = writeTreeStream(chain);
    readTreeStream(bytes, chain);
    EXPECT_EQ(chain.added, depth);
    EXPECT_EQ(chain.payloads, depth);
    EXPECT_EQ(chain.captions, depth);
}

// Random damage to a real stream must end either in a normal load or in a TreeStreamError.
TEST(TreeStream, DamagedStreamsNeverCrashOrHang)
{
    NodeStore store;
    buildParentAndHiddenChild(store);
    TreeNode* extra = store.addChild(store.topLevel(0));
    nodeRecord(extra) = noteA();
    const QByteArray original = TreeStreamOf(store);
    // The fixed seed makes each run damage the same bytes, so a failure can be reproduced.
    QRandomGenerator random(12345);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = original;
        // Each round overwrites one to four bytes and, in one round out of four, also cuts the
        // stream at a random length.
        const int flips = 1 + random.bounded(4);
        for (int i = 0; i < flips; ++i)
            bytes[random.bounded(bytes.size())] = char(random.bounded(256));
        if (random.bounded(4) == 0)
            bytes.truncate(random.bounded(bytes.size()));
        NodeStore back;
        try {
            LoadTreeStream(back, bytes, true);
        } catch (const TreeStreamError&) {
        }
        // Every node needs at least an 8-byte chunk header, so the number of loaded nodes cannot
        // exceed the length divided by 8 plus one, however the counts were damaged.
        EXPECT_LE(back.totalCount(), bytes.size() / 8 + 1);
    }
}
