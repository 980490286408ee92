// The node record's rules that need no tree: icons, time stamps, the information text, payload integers.
#include "trees/NodeIcon.h"
#include "trees/NodeInfoText.h"
#include "trees/NodePayload.h"
#include "trees/NodeTimeStamp.h"
#include "trees/NoteIds.h"
#include "trees/TreeStream.h"

#include <gtest/gtest.h>

using namespace trees;

namespace {

// Sets only the fields the icon rules read: LX, ImgIn, and ModifyTime, which the TreeSS cases fill
// with a hit kind.
NoteNodeData rec(int lx, int imgIn, const QString& modifyTime = {})
{
    NoteNodeData r;
    r.LX = lx;
    r.ImgIn = imgIn;
    r.ModifyTime = modifyTime;
    return r;
}

constexpr NodeShape kLeaf{false, false};
constexpr NodeShape kClosed{true, false};
constexpr NodeShape kOpen{true, true};

} // namespace

TEST(NodeIcon, MainColumnByTree)
{
    struct Case {
        const char* tree;
        NoteNodeData r;
        NodeShape shape;
        int column;
        int image;
    };
    // In TreeBJ, LX 100 gives 17 whatever ImgIn holds. With LX 1, an ImgIn of 51 or 60 is kept,
    // while 50 and 79 fall back to 14 for a leaf or 11 when closed. TreeBQ and TreeShouCang give 9
    // and 55 for records that TreeBJ shows otherwise.
    const Case cases[] = {
        {"TreeBJ", rec(1, 51), kLeaf, -1, 51},
        {"TreeBJ", rec(1, 50), kLeaf, -1, 14},
        {"TreeBJ", rec(100, 60), kLeaf, -1, 17},
        {"TreeBJ", rec(1, 0), kClosed, -1, 11},
        {"TreeBJ", rec(1, 0), kOpen, 0, 12},
        {"TreeBJ", rec(1, 60), kOpen, -1, 60},       // a chosen icon replaces the folder icons
        {"TreeBJ", rec(1, 79), kLeaf, -1, 14},       // outside the image list: the default
        {"TreeBJ", rec(1, 100000), kClosed, -1, 11},
        {"TreeHuiShouZhan", rec(100, 0), kLeaf, -1, 17},
        {"TreeBQ", rec(100, 60), kLeaf, -1, 9},
        {"TreeBQ", rec(1, 0), kClosed, -1, 11},
        {"TreeBQ", rec(1, 0), kOpen, -1, 12},
        {"TreeShouCang", rec(1, 60), kLeaf, -1, 55},
        {"TreeSS", rec(1, 53, "xBJx|||||||"), kLeaf, 0, 53},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nodeImageIndex(QString::fromLatin1(c.tree), c.r, c.shape, c.column), c.image)
            << c.tree << " LX " << c.r.LX << " ImgIn " << c.r.ImgIn;
}

// In column 1, the search tree picks the icon by the hit kind carried in ModifyTime; an unknown or
// empty kind gives kNoImage.
TEST(NodeIcon, SearchColumnsByHitKind)
{
    const struct {
        const char* kind;
        int image;
    } kinds[] = {{"TreeBQ|||||||", 9}, {"TreeShouCang|||||||", 55}, {"xKU|||||||", 15}, {"xBJ|||||||", 14},
                 {"xBJx|||||||", 49}, {"other|||||||", kNoImage}, {"", kNoImage}};
    for (const auto& k : kinds)
        EXPECT_EQ(nodeImageIndex("TreeSS", rec(1, 0, k.kind), kLeaf, 1), k.image) << k.kind;
    // For an xKU hit, column 2 has an icon of its own (22) and column 3 has none.
    EXPECT_EQ(nodeImageIndex("TreeSS", rec(1, 0, "xKU"), kLeaf, 2), 22);
    EXPECT_EQ(nodeImageIndex("TreeSS", rec(1, 0, "xKU"), kLeaf, 3), kNoImage);
}

// The note window keeps ImgIn 51, while 50 and 200 give 14. LX 100 gives 17, and LX 7 gets the 14
// default even with ImgIn 60.
TEST(NodeIcon, NoteWindowIcon)
{
    EXPECT_EQ(noteWindowImage(rec(1, 51)), 51);
    EXPECT_EQ(noteWindowImage(rec(1, 50)), 14);
    EXPECT_EQ(noteWindowImage(rec(1, 200)), 14);
    EXPECT_EQ(noteWindowImage(rec(100, 60)), 17);
    EXPECT_EQ(noteWindowImage(rec(7, 60)), 14);
}

TEST(NodeTimeStamp, SecondsStandBeforeMinutes)
{
    // 14:07:09 is written 14:09:07, with seconds before minutes. The no-argument form also gives a
    // 19-character stamp.
    EXPECT_EQ(NodeTimeStamp(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9))), QStringLiteral("2021-03-05 14:09:07"));
    EXPECT_EQ(NodeTimeStamp(QDateTime(QDate(2021, 3, 5), QTime(9, 5, 30))), QStringLiteral("2021-03-05 09:30:05"));
    EXPECT_EQ(NodeTimeStamp().size(), 19);
}

TEST(NodeInfoText, TenRawLines)
{
    NoteNodeData r;
    r.Cap = "t";
    r.ID = "1-2";
    r.XID = "x";
    r.Size = -3;
    r.CreateTime = "c";
    r.ModifyTime = "m";
    r.mm = "";
    r.Ver = 1;
    r.LX = 100;
    r.ImgIn = 53;
    // There are ten fields, each written as a name, a colon and the raw value, joined by a lone \r
    // with none after the last; Size keeps its minus sign.
    EXPECT_EQ(NodeInfoText(r), QString::fromUtf8("Cap:t\rID:1-2\rXID:x\rSize:-3\r创建:c\r修改:m\rmm:\rVer:1\rLX:100\rImgIn:53"));
}

TEST(NoteIds, NoteAndLibraryFields)
{
    // noteIdOf keeps what stands before '-', and libraryIdOf keeps what stands before "[!|3~"; an
    // ID without its separator comes back whole.
    EXPECT_EQ(noteIdOf("111111111111111111-222222222222222222"), QStringLiteral("111111111111111111"));
    EXPECT_EQ(noteIdOf("111111111111111111"), QStringLiteral("111111111111111111"));
    EXPECT_EQ(libraryIdOf("101213202605140007[!|3~091213202605140042"), QStringLiteral("101213202605140007"));
    EXPECT_EQ(libraryIdOf("101213202605140007"), QStringLiteral("101213202605140007"));
}

TEST(NodePayload, IntegersAreDecimalText)
{
    NoteNodeData r;
    // The lowest and highest 32-bit values check that integers survive as decimal text, sign
    // included.
    r.LX = -2147483647 - 1;
    r.Ver = 0;
    r.ImgIn = 2147483647;
    r.Size = -5;
    NoteNodeData back;
    decodeNodePayload(encodeNodePayload(r), back);
    EXPECT_EQ(back, r);
    const QByteArray bytes = encodeNodePayload(r);
    EXPECT_TRUE(bytes.contains("-2147483648"));
    // An integer item is a 32-bit little-endian count followed by its digits, so Ver 0 is a count
    // of 1 followed by '0'.
    EXPECT_TRUE(bytes.contains(QByteArray("\x01\0\0\0" "0", 5)));
}
