#pragma once
// Writing into a reserved byte buffer without temporary arrays: each write grows the buffer by its
// exact size and fills it in place.
#include <QByteArray>
#include <QtEndian>

#include <cstdint>

namespace trees::bytes {

// n new bytes at the end of out, to be filled by the caller.
inline char* appendSpace(QByteArray& out, qsizetype n)
{
    const qsizetype at = out.size();
    out.resize(at + n);
    return out.data() + at;
}

inline void putU32(QByteArray& out, std::uint32_t v) { qToLittleEndian(v, appendSpace(out, 4)); }
inline void patchI32(QByteArray& out, qsizetype at, std::int32_t v) { qToLittleEndian(std::uint32_t(v), out.data() + at); }

} // namespace trees::bytes
