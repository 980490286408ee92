/*
 * Encodes and decodes a node record as ten length-prefixed items. Writing reserves the longest
 * possible payload at once and fills it through a raw cursor: ASCII first, then UTF-8, with the
 * code page used only at a lone surrogate. Reading slices each item without copying and decodes it
 * as ASCII, then as a strict UTF-8 subset, then through the code page. It parses short decimals
 * itself and sends other integers to platform::strToInt.
 */
#include "trees/NodePayload.h"

#include "trees/TreeTexts.h"

#include "platform/core/Text.h"
#include "trees/StreamBytes.h"
#include "trees/TreeStream.h"

#include <QtEndian>

#include <charconv>
#include <cstring>

namespace trees {

namespace {

// Encodes well-formed UTF-16 as UTF-8 at p (room for 3 bytes a unit); nullptr at a lone surrogate,
// which the code page's own conversion handles.
char* encodeUtf8(char* p, const char16_t* s, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c = s[i];
        if (c < 0x80) {
            *p++ = char(c);
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c < 0xD800 || c >= 0xE000) {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        } else {
            // A high surrogate must be followed by a low one; a lone low surrogate, or a high one
            // at the end or before anything else, sends the whole text to the code page.
            if (c >= 0xDC00 || i + 1 == n || s[i + 1] < 0xDC00 || s[i + 1] >= 0xE000)
                return nullptr;
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600: four bytes
            // from two units, within the six reserved for them.
            const char32_t u = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
            *p++ = char(0xF0 | (u >> 18));
            *p++ = char(0x80 | ((u >> 12) & 0x3F));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        }
    }
    return p;
}

// The payload is written through a raw cursor into space reserved for its longest form, then cut to size.
class PayloadWriter {
public:
    PayloadWriter(QByteArray& out, const NoteNodeData& r)
        : m_out(out)
    {
        const qsizetype texts = r.ID.size() + r.Cap.size() + r.XID.size() + r.mm.size() + r.ModifyTime.size()
            + r.CreateTime.size();
        // The reservation holds ten 4-byte counts, four integers of up to 11 characters
        // ("-2147483648") and 3 bytes per UTF-16 unit of the six texts. out must not be resized
        // before finish, which measures from its start.
        m_p = bytes::appendSpace(out, 10 * 4 + 4 * 11 + 3 * texts);
    }
    void text(const QString& t)
    {
        const char16_t* s = reinterpret_cast<const char16_t*>(t.constData());
        const qsizetype n = t.size();
        // The text goes past its 4-byte count, which is filled in once the length is known.
        char* at = m_p + 4;
        qsizetype i = 0;
        // Leading ASCII is copied byte for byte; encodeUtf8 takes over at the first other unit.
        while (i < n && s[i] < 0x80) {
            at[i] = char(s[i]);
            ++i;
        }
        char* end = at + i;
        if (i < n) {
            end = encodeUtf8(end, s + i, n - i);
            if (!end) {
                // At most 3 bytes a unit, as reserved.
                const QByteArray ansi = platform::toAnsi(t);
                end = at + ansi.size();
                std::memcpy(at, ansi.constData(), size_t(ansi.size()));
            }
        }
        qToLittleEndian(std::int32_t(end - at), m_p);
        m_p = end;
    }
    void integer(std::int32_t v)
    {
        // to_chars cannot run out of room here, since 11 characters hold any int32.
        const auto end = std::to_chars(m_p + 4, m_p + 4 + 11, v).ptr;
        qToLittleEndian(std::int32_t(end - (m_p + 4)), m_p);
        m_p = end;
    }
    // Drops the unused tail of the reservation.
    void finish() { m_out.truncate(m_p - m_out.constData()); }

private:
    QByteArray& m_out;
    char* m_p;
};

bool isAscii(QByteArrayView v)
{
    for (char c : v) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

// Whether v is ASCII and reads as text (of the same length).
bool sameAscii(QByteArrayView v, const QString& text)
{
    const char16_t* t = reinterpret_cast<const char16_t*>(text.constData());
    // The caller has checked that the lengths are equal, so t[i] stays in range.
    for (qsizetype i = v.size(); i-- > 0;) {
        if (uchar(v[i]) >= 0x80 || t[i] != uchar(v[i]))
            return false;
    }
    return true;
}

// Decodes v when it is UTF-8 of characters up to U+FFFF that no code page reading could take
// otherwise: no byte order mark, no noncharacters, nothing malformed. Anything else is left to the
// code page's own conversion (false).
bool decodeCommonUtf8(QByteArrayView v, QString& out)
{
    const auto* b = reinterpret_cast<const uchar*>(v.data());
    const qsizetype n = v.size();
    qsizetype units = 0;
    // The first pass validates and counts UTF-16 units, so the result is allocated once at its
    // exact size.
    for (qsizetype i = 0; i < n; ++units) {
        const uchar c = b[i];
        if (c < 0x80) {
            ++i;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (n - i < 2 || (b[i + 1] & 0xC0) != 0x80)
                return false;
            i += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (n - i < 3 || (b[i + 1] & 0xC0) != 0x80 || (b[i + 2] & 0xC0) != 0x80)
                return false;
            // For example, E4 B8 AD gives 0x4000 | 0x38 << 6 | 0x2D = 0x4E2D.
            const char32_t u = char32_t(c & 0x0F) << 12 | char32_t(b[i + 1] & 0x3F) << 6 | (b[i + 2] & 0x3F);
            if (u < 0x800 || (u >= 0xD800 && u < 0xE000) || u == 0xFEFF || (u >= 0xFDD0 && u <= 0xFDEF)
                || u >= 0xFFFE)
                return false;
            i += 3;
        } else {
            return false;
        }
    }
    out = QString(units, Qt::Uninitialized);
    auto* d = reinterpret_cast<char16_t*>(out.data());
    // The second pass needs no checks, because the first proved every sequence complete.
    for (qsizetype i = 0; i < n;) {
        const uchar c = b[i];
        if (c < 0x80) {
            *d++ = c;
            ++i;
        } else if (c < 0xE0) {
            *d++ = char16_t((c & 0x1F) << 6 | (b[i + 1] & 0x3F));
            i += 2;
        } else {
            *d++ = char16_t((c & 0x0F) << 12 | (b[i + 1] & 0x3F) << 6 | (b[i + 2] & 0x3F));
            i += 3;
        }
    }
    return true;
}

// Plain decimal digits with an optional "-", short enough not to overflow: what this program writes.
bool plainDecimal(QByteArrayView v, std::int32_t& out)
{
    qsizetype i = !v.isEmpty() && v[0] == '-' ? 1 : 0;
    // Nine digits at most: 999999999 fits an int32, so the sum cannot overflow. For example, "-42"
    // gives -42, while "", "-" or ten digits go to strToInt.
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
            throw TreeStreamError(treeText(TreeText::StreamBadRecord));
        const auto n = qFromLittleEndian<std::int32_t>(m_bytes.data() + m_pos);
        m_pos += 4;
        // The count must be non-negative and fit in the bytes left, else the record is bad.
        if (n < 0 || n > m_bytes.size() - m_pos)
            throw TreeStreamError(treeText(TreeText::StreamBadRecord));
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
        if (v.size() == same.size() && sameAscii(v, same))
            return same;
        return textOf(v);
    }
    std::int32_t integer()
    {
        const QByteArrayView v = item();
        std::int32_t value = 0;
        if (plainDecimal(v, value))
            return value;
        // Anything else goes to platform::strToInt, whose ConvertError becomes a TreeStreamError
        // quoting the item's text.
        const QString t = textOf(v);
        try {
            return platform::strToInt(t);
        } catch (const platform::ConvertError&) {
            throw TreeStreamError(treeMessage(TreeText::StreamBadInteger, {QStringLiteral("“%1”").arg(t)}));
        }
    }

private:
    static QString textOf(QByteArrayView v)
    {
        if (isAscii(v))
            return QString::fromLatin1(v);
        QString t;
        if (decodeCommonUtf8(v, t))
            return t;
        // Neither ASCII nor the accepted UTF-8 subset: the code page decides.
        return platform::fromAnsi(QByteArray::fromRawData(v.data(), v.size()));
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
    // Appends after whatever out already holds, so records can be written back to back into one
    // stream.
    PayloadWriter w(out, r);
    w.text(r.ID);
    w.text(r.Cap);
    w.integer(r.LX);
    w.text(r.XID);
    w.integer(r.Ver);
    w.integer(r.ImgIn);
    w.text(r.mm);
    w.integer(r.Size);
    w.text(r.ModifyTime);
    w.text(r.CreateTime);
    w.finish();
}

void decodeNodePayload(QByteArrayView payload, NoteNodeData& r)
{
    // With a default record as previous, only empty items match it.
    decodeNodePayload(payload, r, NoteNodeData{});
}

void decodeNodePayload(QByteArrayView payload, NoteNodeData& r, const NoteNodeData& previous)
{
    ItemReader in(payload);
    // Cap is read without sharing; the read order must match writeNodePayload.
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
