// The frame of window messages, byte for byte, and how damaged input is refused.
#include "platform/ipc/WindowMessage.h"

#include <gtest/gtest.h>

using platform::WindowMessage;

namespace {

// Only kind, tag and data are set, and the other fields keep their defaults.
WindowMessage copyData(quint32 tag, const QByteArray& data)
{
    WindowMessage m;
    m.kind = WindowMessage::CopyData;
    m.dataTag = tag;
    m.data = data;
    return m;
}

} // namespace

TEST(WindowMessage, EncodesHeaderAndData)
{
    // Four 4-byte big-endian fields precede the data. The tag 12345 is 0x3039, and the length 6
    // counts "close" plus its terminating zero, which QByteArray("close", 6) includes.
    const QByteArray expected = QByteArray::fromHex("51595731"   // "QYW1"
                                                    "00000001"   // copy data
                                                    "00003039"   // tag 12345
                                                    "00000006"   // length
                                                    "636c6f736500"); // "close\0"
    EXPECT_EQ(copyData(12345, QByteArray("close", 6)).encode(), expected);

    WindowMessage close;
    close.kind = WindowMessage::Close;
    // A close message has tag and length 0, so it is 16 header bytes with no data.
    EXPECT_EQ(close.encode(), QByteArray::fromHex("51595731000000020000000000000000"));
}

TEST(WindowMessage, ParsesOnlyWholeMessagesAndKeepsTheRest)
{
    const QByteArray first = copyData(7, "abc").encode();
    const QByteArray second = copyData(8, QByteArray()).encode();
    // Every cut from 0, the empty buffer, up to one byte short of the whole message must be
    // Incomplete and leave the buffer as it was.
    for (qsizetype cut = 0; cut < first.size(); ++cut) {
        QByteArray part = first.left(cut);
        WindowMessage m;
        EXPECT_EQ(WindowMessage::parse(part, m), WindowMessage::Parse::Incomplete) << cut;
        EXPECT_EQ(part.size(), cut);
    }
    QByteArray both = first + second;
    WindowMessage m;
    // Each Complete parse removes one message from the front. The first leaves the second in the
    // buffer, and the second leaves it empty.
    ASSERT_EQ(WindowMessage::parse(both, m), WindowMessage::Parse::Complete);
    EXPECT_EQ(m.kind, quint32(WindowMessage::CopyData));
    EXPECT_EQ(m.dataTag, 7u);
    EXPECT_EQ(m.data, QByteArray("abc"));
    ASSERT_EQ(WindowMessage::parse(both, m), WindowMessage::Parse::Complete);
    EXPECT_EQ(m.dataTag, 8u);
    EXPECT_TRUE(m.data.isEmpty());
    EXPECT_TRUE(both.isEmpty());
}

TEST(WindowMessage, RefusesBadMagicUnknownKindAndOversizedLength)
{
    // A single wrong first byte is refused at once, without waiting for a full header. Kind 3 is
    // unknown. The length 0x01000001 is 16 MiB + 1, and 0xffffffff is the largest, both past the
    // limit.
    const QByteArray cases[] = {
        QByteArray("X"),                                                     // wrong magic, seen at once
        QByteArray("GET / HTTP/1.1\r\n"),
        QByteArray::fromHex("51595731000000030000000000000000"),            // kind 3
        QByteArray::fromHex("51595731000000010000000001000001"),            // 16 MiB + 1
        QByteArray::fromHex("515957310000000100000000ffffffff"),
    };
    for (const QByteArray& bytes : cases) {
        QByteArray buffer = bytes;
        WindowMessage m;
        EXPECT_EQ(WindowMessage::parse(buffer, m), WindowMessage::Parse::Invalid) << bytes.toHex().constData();
    }
}

TEST(WindowMessage, AnswerRoundTripsAndNeedsEightBytes)
{
    // An answer is 8 big-endian bytes, as the value 1 shows, and the round trip holds for negative
    // values and the minimum. Seven or nine bytes give no value.
    for (qint64 v : {qint64(0), qint64(1), qint64(-9), qint64(1234500000123), std::numeric_limits<qint64>::min()})
        EXPECT_EQ(WindowMessage::parseAnswer(WindowMessage::encodeAnswer(v)), v);
    EXPECT_EQ(WindowMessage::encodeAnswer(1), QByteArray::fromHex("0000000000000001"));
    EXPECT_FALSE(WindowMessage::parseAnswer(QByteArray(7, '\0')).has_value());
    EXPECT_FALSE(WindowMessage::parseAnswer(QByteArray(9, '\0')).has_value());
}
