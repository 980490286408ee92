#pragma once
// Appending little-endian integers, decimal text and UTF-16LE text to a reserved byte buffer without
// temporary arrays: each put grows the buffer by its exact size and writes in place.
#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <charconv>
#include <cstdint>
#include <cstring>

namespace trees::bytes {

// n new bytes at the end of out, to be filled by the caller.
inline char* appendSpace(QByteArray& out, qsizetype n)
{
    const qsizetype at = out.size();
    out.resize(at + n);
    return out.data() + at;
}

inline void putU32(QByteArray& out, std::uint32_t v) { qToLittleEndian(v, appendSpace(out, 4)); }
inline void putI32(QByteArray& out, std::int32_t v) { putU32(out, std::uint32_t(v)); }
inline void patchI32(QByteArray& out, qsizetype at, std::int32_t v) { qToLittleEndian(std::uint32_t(v), out.data() + at); }

inline void putBytes(QByteArray& out, const char* data, qsizetype n)
{
    if (n > 0)
        std::memcpy(appendSpace(out, n), data, size_t(n));
}

// Decimal text: "-" before negative values, no plus sign, no leading zeros.
inline qsizetype putDecimal(QByteArray& out, std::int32_t v)
{
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    putBytes(out, digits, end - digits);
    return end - digits;
}

inline void putUtf16Le(QByteArray& out, const QString& text)
{
    qToLittleEndian<char16_t>(text.utf16(), text.size(), appendSpace(out, text.size() * 2));
}

// Whether every code unit is ASCII, so that its bytes are the same in every ASCII-based code page.
inline bool isAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace trees::bytes
