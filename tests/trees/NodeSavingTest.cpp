// The save-node event: the payload written into the stream and, for the notes tree only, the node's
// LibraryIndexLine in the catalogue's format.
#include "platform/core/Text.h"
#include "platform/tree/NodeStore.h"
#include "storage/LibraryIndexLine.h"
#include "trees/NodePayload.h"
#include "trees/NodeRecord.h"
#include "trees/NodeSaving.h"

#include <gtest/gtest.h>

using namespace trees;

namespace {

// A full notes-tree record in which only Cap, LX and ImgIn vary; the IDs, size and times stay
// fixed.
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
    // The cases cover an empty caption, Chinese text, a caption holding "%&#=" (the same
    // characters that follow the caption in a built line) and the 32-bit extremes.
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
        // Starting from "before" checks that the line is appended to the string, not assigned to
        // it.
        QString line = QStringLiteral("before");
        appendLibraryIndexLine(line, r);
        EXPECT_EQ(line, "before" + storage::LibraryIndexLine::build(r.Cap, r.ID, r.LX, r.ImgIn)) << c.cap.toStdString();
    }
    QString one;
    appendLibraryIndexLine(one, record("abc", 1, 0));
    // Pins the format for a plain record: the caption, %&#=, the ID, then @|$ before LX and before
    // ImgIn, six more @|$ separators, and finally =#&% and \r.
    EXPECT_EQ(one, QStringLiteral("abc%&#=091213202605140042@|$1@|$0@|$@|$@|$@|$@|$@|$=#&%\r"));
}

TEST(NodeSaving, OnlyTheNotesTreeCollectsLines)
{
    platform::NodeStore store;
    platform::TreeNode* node = store.addChild(nullptr);
    nodeRecord(node) = record(QString::fromUtf8("标题"), 1, 0);
    // The same node is saved once per tree name. The stream gains the encoded payload each time,
    // but only TreeBJ adds an index line, and index starts empty on each pass.
    for (const char* tree : {"TreeBJ", "TreeBQ", "TreeHuiShouZhan", "TreeShouCang", "TreeSS"}) {
        QByteArray stream("head");
        QString index;
        saveNodeEvent(QString::fromLatin1(tree), node, stream, index);
        EXPECT_EQ(stream, "head" + encodeNodePayload(*findRecord(node))) << tree;
        EXPECT_EQ(index.isEmpty(), QByteArray(tree) != "TreeBJ") << tree;
    }
}

} // namespace

namespace {

// Bytes of one text item: its 32-bit little-endian count, then the bytes.
QByteArray textItem(const QByteArray& bytes)
{
    // The count is written byte by byte, lowest byte first: for 5 bytes the item starts 05 00 00
    // 00.
    QByteArray out(4, '\0');
    const auto n = std::uint32_t(bytes.size());
    for (int i = 0; i < 4; ++i)
        out[i] = char(n >> (8 * i));
    return out + bytes;
}

} // namespace

TEST(NodePayload, TextsAreWrittenAsTheirCodePageBytes)
{
    // Texts with lone surrogates, a surrogate cut at the end, noncharacters and a four-byte
    // character; each must be written exactly as platform::toAnsi writes it.
    const QString texts[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("中文标题 mixed ü"),
        QString::fromUtf8("\xF0\x9F\x98\x80 face"),
        QString(QChar(0xD83D)) + QStringLiteral("x"),          // lone high surrogate
        QStringLiteral("x") + QChar(0xDE00),          // lone low surrogate
        QString(QChar(0xD83D)),                 // high surrogate at the end
        QString(QChar(0xFEFF)) + QChar(0xFFFF) + QChar(0xFDD0),
    };
    for (const QString& t : texts) {
        NoteNodeData r;
        r.Cap = t;
        r.mm = t;
        const QByteArray payload = encodeNodePayload(r);
        const QByteArray ansi = platform::toAnsi(t);
        // There are ten items in the payload's order. The two texts that were set, Cap and mm,
        // fill items 2 and 7; the four integer items hold "0", and the other text items are empty.
        const QByteArray expected = textItem({}) + textItem(ansi) + textItem("0") + textItem({}) + textItem("0")
            + textItem("0") + textItem(ansi) + textItem("0") + textItem({}) + textItem({});
        EXPECT_EQ(payload, expected) << t.toStdString();
    }
}

TEST(NodePayload, TextsAreReadAsTheCodePageReadsThem)
{
    // Valid, malformed and non-UTF-8 bytes alike must read exactly as platform::fromAnsi reads
    // them.
    const QByteArray samples[] = {
        "plain",
        "\xE4\xB8\xAD\xE6\x96\x87 \xC3\xBC",     // valid UTF-8
        "\xF0\x9F\x98\x80",                      // four-byte sequence
        "\xEF\xBB\xBF" "bom",                     // byte order mark first
        "a\xEF\xBB\xBF",                          // byte order mark later
        "\xEF\xBF\xBF\xEF\xB7\x90",               // noncharacters
        "\xC0\xAF",                               // overlong
        "\xE0\x80\xAF",                           // overlong
        "\xED\xA0\x80",                           // encoded surrogate
        "\xD6\xD0\xCE\xC4",                       // GB18030
        "\xE4\xB8",                               // cut short
        "\xE4\xB8\xAD\x80",                       // stray continuation byte
        "\xF5\x80\x80\x80",
    };
    for (const QByteArray& bytes : samples) {
        const QByteArray t = textItem(bytes);
        // Every text item holds the same sample and item 3 holds "1"; LX reading back as 1 ties
        // item 3 to LX.
        const QByteArray payload = t + t + textItem("1") + t + textItem("0") + textItem("0") + t + textItem("0") + t + t;
        NoteNodeData r;
        decodeNodePayload(payload, r);
        const QString expected = platform::fromAnsi(bytes);
        EXPECT_EQ(r.Cap, expected) << bytes.toHex().toStdString();
        EXPECT_EQ(r.XID, expected) << bytes.toHex().toStdString();
        EXPECT_EQ(r.ModifyTime, expected) << bytes.toHex().toStdString();
        EXPECT_EQ(r.LX, 1);
    }
}
