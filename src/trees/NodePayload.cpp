#include "trees/NodePayload.h"

#include "platform/core/Text.h"
#include "trees/StreamBytes.h"
#include "trees/TreeStream.h"

#include <QtEndian>

#include <charconv>
#include <cstring>

namespace trees {

namespace {

void putText(QByteArray& out, const QString& text)
{
    // Written as ASCII in one pass; a text with other characters is written again through the code page.
    const qsizetype at = out.size();
    char* p = bytes::appendSpace(out, 4 + text.size());
    qToLittleEndian(std::int32_t(text.size()), p);
    p += 4;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            out.truncate(at);
            const QByteArray ansi = platform::toAnsi(text);
            p = bytes::appendSpace(out, 4 + ansi.size());
            qToLittleEndian(std::int32_t(ansi.size()), p);
            std::memcpy(p + 4, ansi.constData(), size_t(ansi.size()));
            return;
        }
        *p++ = char(c.unicode());
    }
}

void putInt(QByteArray& out, std::int32_t v)
{
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    const qsizetype n = end - digits;
    char* p = bytes::appendSpace(out, 4 + n);
    qToLittleEndian(std::int32_t(n), p);
    std::memcpy(p + 4, digits, size_t(n));
}

bool isAscii(QByteArrayView v)
{
    for (char c : v) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

// Plain decimal digits with an optional "-", short enough not to overflow: what this program writes.
bool plainDecimal(QByteArrayView v, std::int32_t& out)
{
    qsizetype i = !v.isEmpty() && v[0] == '-' ? 1 : 0;
    if (v.size() - i < 1 || v.size() - i > 9)
        return false;
    std::int32_t value = 0;
    for (qsizetype k = i; k < v.size(); ++k) {
        if (v[k] < '0' || v[k] > '9')
            return false;
        value = value * 10 + (v[k] - '0');
    }
    out = i ? -value : value;
    return true;
}

class ItemReader {
public:
    explicit ItemReader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }
    QByteArrayView item()
    {
        if (m_bytes.size() - m_pos < 4)
            throw TreeStreamError(QString::fromLatin1(TreeStreamText::BadRecord));
        const auto n = qFromLittleEndian<std::int32_t>(m_bytes.data() + m_pos);
        m_pos += 4;
        if (n < 0 || n > m_bytes.size() - m_pos)
            throw TreeStreamError(QString::fromLatin1(TreeStreamText::BadRecord));
        const QByteArrayView v = m_bytes.sliced(m_pos, n);
        m_pos += n;
        return v;
    }
    QString text() { return textOf(item()); }
    // The item's text, sharing same's storage when the texts are equal (ids and stamps repeat from node
    // to node).
    QString text(const QString& same)
    {
        const QByteArrayView v = item();
        if (v.size() == same.size() && isAscii(v) && same == QLatin1StringView(v))
            return same;
        return textOf(v);
    }
    std::int32_t integer()
    {
        const QByteArrayView v = item();
        std::int32_t value = 0;
        if (plainDecimal(v, value))
            return value;
        const QString t = textOf(v);
        try {
            return platform::strToInt(t);
        } catch (const platform::ConvertError& e) {
            throw TreeStreamError(QString::fromUtf8(e.what()));
        }
    }

private:
    static QString textOf(QByteArrayView v)
    {
        return isAscii(v) ? QString::fromLatin1(v) : platform::fromAnsi(QByteArray::fromRawData(v.data(), v.size()));
    }
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

} // namespace

QByteArray encodeNodePayload(const NoteNodeData& r)
{
    QByteArray out;
    writeNodePayload(r, out);
    return out;
}

void writeNodePayload(const NoteNodeData& r, QByteArray& out)
{
    putText(out, r.ID);
    putText(out, r.Cap);
    putInt(out, r.LX);
    putText(out, r.XID);
    putInt(out, r.Ver);
    putInt(out, r.ImgIn);
    putText(out, r.mm);
    putInt(out, r.Size);
    putText(out, r.ModifyTime);
    putText(out, r.CreateTime);
}

void decodeNodePayload(QByteArrayView payload, NoteNodeData& r)
{
    decodeNodePayload(payload, r, NoteNodeData{});
}

void decodeNodePayload(QByteArrayView payload, NoteNodeData& r, const NoteNodeData& previous)
{
    ItemReader in(payload);
    r.ID = in.text(previous.ID);
    r.Cap = in.text();
    r.LX = in.integer();
    r.XID = in.text(previous.XID);
    r.Ver = in.integer();
    r.ImgIn = in.integer();
    r.mm = in.text(previous.mm);
    r.Size = in.integer();
    r.ModifyTime = in.text(previous.ModifyTime);
    r.CreateTime = in.text(previous.CreateTime);
}

} // namespace trees
