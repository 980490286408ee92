/*
 * Writes and reads the window socket frames. A sender encodes a message and reads an 8-byte
 * answer. A receiver appends incoming bytes to one buffer and calls parse until it stops returning
 * Complete.
 */
#include "WindowMessage.h"

#include <QtEndian>

namespace platform {

namespace {
// These are the bytes every request starts with.
constexpr char kMagic[4] = {'Q', 'Y', 'W', '1'};

void putU32(QByteArray& out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}
} // namespace

QByteArray WindowMessage::encode() const
{
    QByteArray out;
    out.reserve(kHeaderSize + data.size());
    out.append(kMagic, 4);
    putU32(out, kind);
    putU32(out, dataTag);
    putU32(out, quint32(data.size()));
    out.append(data);
    return out;
}

WindowMessage::Parse WindowMessage::parse(QByteArray& buffer, WindowMessage& out)
{
    const qsizetype have = buffer.size();
    // Reject a wrong magic as soon as its bytes are there.
    for (qsizetype i = 0; i < qMin<qsizetype>(have, 4); ++i)
        if (buffer[i] != kMagic[i])
            return Parse::Invalid;
    if (have < kHeaderSize)
        return Parse::Incomplete;
    const char* p = buffer.constData();
    const quint32 kind = qFromBigEndian<quint32>(p + 4);
    const quint32 tag = qFromBigEndian<quint32>(p + 8);
    const quint32 length = qFromBigEndian<quint32>(p + 12);
    // The kind and length are checked before waiting for the data, so a huge length is refused at
    // once instead of being buffered.
    if ((kind != CopyData && kind != Close) || length > quint32(kMaxData))
        return Parse::Invalid;
    // For example, a length of 5 needs 21 bytes in the buffer before the message is complete.
    if (have < kHeaderSize + qsizetype(length))
        return Parse::Incomplete;
    out.kind = kind;
    out.dataTag = tag;
    out.data = buffer.mid(kHeaderSize, length);
    // Bytes of the next message stay at the front of the buffer for the next call.
    buffer.remove(0, kHeaderSize + length);
    return Parse::Complete;
}

QByteArray WindowMessage::encodeAnswer(qint64 answer)
{
    QByteArray out(kAnswerSize, Qt::Uninitialized);
    qToBigEndian(answer, out.data());
    return out;
}

std::optional<qint64> WindowMessage::parseAnswer(const QByteArray& bytes)
{
    if (bytes.size() != kAnswerSize)
        return std::nullopt;
    return qFromBigEndian<qint64>(bytes.constData());
}

} // namespace platform
