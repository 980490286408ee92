#include "search/LowerUtf8.h"

#include <QChar>
#include <QString>

#include <bitset>
#include <cstring>

#include <immintrin.h>

namespace search {

namespace {

// The one lower-case mapping of QString::toLower that is longer than a code point.
constexpr char32_t kCapitalIWithDot = 0x130;

constexpr quint64 kOnes = 0x0101010101010101ull;
constexpr quint64 kHighBits = 0x8080808080808080ull;

bool continuation(uchar c) { return (c & 0xC0) == 0x80; }

// The lead bytes of U+3000 to U+9FFF in UTF-8 (three bytes each).
constexpr unsigned kCaselessLeadFrom = 0xE3;
constexpr unsigned kCaselessLeadSpan = 0xE9 - 0xE3;

// Basic-plane code points whose lower case differs, built from Qt's own tables once.
class CasedTable {
public:
    CasedTable()
    {
        for (char32_t cp = 0; cp < 0x10000; ++cp)
            if (QChar::toLower(cp) != cp)
                m_cased.set(cp);
        m_cased.set(kCapitalIWithDot); // QChar maps it to itself, QString to two code points
        m_caselessBlock = true;
        for (char32_t cp = kCaselessFrom; cp < kCaselessTo; ++cp)
            m_caselessBlock = m_caselessBlock && !m_cased.test(cp);
    }
    bool cased(char32_t cp) const { return cp >= 0x10000 ? QChar::toLower(cp) != cp : m_cased.test(cp); }
    // Whether no code point of [kCaselessFrom, kCaselessTo) has a lower case (so they need no look-up).
    bool caselessBlock() const { return m_caselessBlock; }

    // CJK punctuation, kana and the unified ideographs: three bytes each in UTF-8.
    static constexpr char32_t kCaselessFrom = 0x3000;
    static constexpr char32_t kCaselessTo = 0xA000;

private:
    std::bitset<0x10000> m_cased;
    bool m_caselessBlock = false;
};

static_assert(0xE0 + (CasedTable::kCaselessFrom >> 12) == kCaselessLeadFrom
              && 0xE0 + ((CasedTable::kCaselessTo - 1) >> 12) == kCaselessLeadFrom + kCaselessLeadSpan);

const CasedTable& casedTable()
{
    static const CasedTable table;
    return table;
}

char* putCodePoint(char32_t cp, char* o)
{
    if (cp < 0x80) {
        *o++ = char(cp);
    } else if (cp < 0x800) {
        *o++ = char(0xC0 | (cp >> 6));
        *o++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *o++ = char(0xE0 | (cp >> 12));
        *o++ = char(0x80 | ((cp >> 6) & 0x3F));
        *o++ = char(0x80 | (cp & 0x3F));
    } else {
        *o++ = char(0xF0 | (cp >> 18));
        *o++ = char(0x80 | ((cp >> 12) & 0x3F));
        *o++ = char(0x80 | ((cp >> 6) & 0x3F));
        *o++ = char(0x80 | (cp & 0x3F));
    }
    return o;
}

// Decodes one well-formed sequence at p (n bytes left, lead byte >= 0x80); 0 when it is not one the
// decoder passes through unchanged (overlong, surrogate, beyond U+10FFFF, truncated, byte-order mark).
int decode(const uchar* p, qsizetype n, char32_t& cp)
{
    const uchar c = p[0];
    if (c >= 0xC2 && c <= 0xDF) {
        if (n < 2 || !continuation(p[1]))
            return 0;
        cp = char32_t(c & 0x1F) << 6 | (p[1] & 0x3F);
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (n < 3 || !continuation(p[1]) || !continuation(p[2]))
            return 0;
        cp = char32_t(c & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        if (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000) || cp == 0xFEFF)
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (n < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]))
            return 0;
        cp = char32_t(c & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
        if (cp < 0x10000 || cp > 0x10FFFF)
            return 0;
        return 4;
    }
    return 0;
}

// Which bytes of x lie in [from, from + span].
__attribute__((target("avx2"))) inline __m256i within(__m256i x, char from, char span)
{
    const __m256i d = _mm256_sub_epi8(x, _mm256_set1_epi8(from));
    return _mm256_cmpeq_epi8(_mm256_min_epu8(d, _mm256_set1_epi8(span)), d);
}

// Lower-cases 32 bytes at src into dst (which may be src) when they are ASCII and whole code points of the
// caseless block only, the usual make of Chinese text: the bytes of a sequence that runs past the 32 are
// copied unchanged and not counted (only with `partial`: else nothing is written). Returns how many bytes
// were folded (at least 30), or 0 when the bytes need the code point by code point way.
__attribute__((target("avx2"))) int foldBlockAvx2(const uchar* src, char* dst, bool partial)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const quint32 ascii = ~quint32(_mm256_movemask_epi8(v));
    const quint32 leads = quint32(_mm256_movemask_epi8(within(v, char(kCaselessLeadFrom), char(kCaselessLeadSpan))));
    const quint32 continuations = quint32(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(char(0xC0))), _mm256_set1_epi8(char(0x80)))));
    // A lead byte in the last two positions starts a sequence that ends in the next block.
    const int folded = leads >> 30 ? (leads >> 31 ? 31 : 30) : 32;
    const quint32 counted = folded == 32 ? ~0u : (1u << folded) - 1;
    // Every counted lead byte has its two continuation bytes among the counted ones, and those are all.
    const quint32 expected = ((leads & counted) << 1) | ((leads & counted) << 2);
    if (((ascii | leads | continuations) & counted) != counted || (expected & ~counted) != 0
        || (continuations & counted) != expected || (folded < 32 && !partial))
        return 0;
    const __m256i capitals = within(v, 'A', 'Z' - 'A');
    const __m256i lower = _mm256_or_si256(v, _mm256_and_si256(capitals, _mm256_set1_epi8(0x20)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), lower);
    return folded;
}

const bool kAvx2 = __builtin_cpu_supports("avx2");

} // namespace

namespace {

// Folds well-formed text into [o, end); the end of what was written, or nullptr when the text needs
// Qt's decoder or the room does not suffice. InPlace: o is the text itself, and the room at every step is
// what has been read (a code point whose lower case is longer than what was read so far fails); runs that
// keep their case are then not written at all while nothing before them has shrunk.
template <bool InPlace>
char* foldInto(QByteArrayView utf8, char* o, char* const end)
{
    const CasedTable& table = casedTable();
    const auto* p = reinterpret_cast<const uchar*>(utf8.data());
    const qsizetype n = utf8.size();
    const bool caselessBlock = table.caselessBlock();
    // Whether k bytes of output fit for `read` bytes of input taken at i.
    const auto fits = [&](qsizetype i, qsizetype read, qsizetype k) {
        if constexpr (InPlace)
            return o + k <= reinterpret_cast<const char*>(p) + i + read;
        else
            return end - o >= k;
    };
    // Copies bytes that keep their case.
    const auto keep = [&](qsizetype i, qsizetype k) {
        if (!InPlace || o != reinterpret_cast<const char*>(p) + i)
            std::memmove(o, p + i, size_t(k));
        o += k;
    };
    // The block way needs the caseless block to be caseless in Qt's tables, as the one code point way does.
    const bool blocks = kAvx2 && caselessBlock;
    qsizetype i = 0;
    while (i < n) {
        // 32 bytes at a time while they are ASCII and caseless Chinese. In place, a block whose last
        // sequence runs on is taken only where nothing has shrunk yet (it writes all 32 bytes back).
        if (blocks && n - i >= 32 && fits(i, 32, 32)) {
            if (const int folded = foldBlockAvx2(p + i, o, !InPlace || o == reinterpret_cast<const char*>(p) + i)) {
                o += folded;
                i += folded;
                continue;
            }
        }
        // Eight ASCII bytes at a time: 0x20 added to each of "A" to "Z".
        if (n - i >= 8 && fits(i, 8, 8)) {
            quint64 v;
            std::memcpy(&v, p + i, 8);
            if ((v & kHighBits) == 0) {
                const quint64 atLeastA = v + kOnes * (0x80 - 'A');
                const quint64 pastZ = v + kOnes * (0x80 - 'Z' - 1);
                v |= ((atLeastA & ~pastZ) & kHighBits) >> 2;
                std::memcpy(o, &v, 8);
                o += 8;
                i += 8;
                continue;
            }
        }
        const uchar c = p[i];
        if (c < 0x80) {
            if (!fits(i, 1, 1))
                return nullptr;
            *o++ = char(unsigned(c - 'A') < 26u ? c + ('a' - 'A') : c);
            ++i;
            continue;
        }
        // A run of code points of the caseless block (lead bytes 0xE3 to 0xE9, each with two continuation
        // bytes): kept in one go.
        if (caselessBlock && unsigned(c - kCaselessLeadFrom) <= kCaselessLeadSpan) {
            qsizetype j = i;
            while (n - j >= 3 && unsigned(p[j] - kCaselessLeadFrom) <= kCaselessLeadSpan && continuation(p[j + 1])
                   && continuation(p[j + 2]))
                j += 3;
            if (j > i) {
                if (!fits(i, j - i, j - i))
                    return nullptr;
                keep(i, j - i);
                i = j;
                continue;
            }
        }
        char32_t cp = 0;
        const int length = decode(p + i, n - i, cp);
        if (length == 0)
            return nullptr;
        if (!table.cased(cp)) {
            if (!fits(i, length, length))
                return nullptr;
            keep(i, length);
        } else if (cp == kCapitalIWithDot) {
            if (!fits(i, length, 3))
                return nullptr;
            o = putCodePoint(U'i', o);
            o = putCodePoint(0x307, o);
        } else {
            const char32_t lower = QChar::toLower(cp);
            if (!fits(i, length, lower < 0x80 ? 1 : lower < 0x800 ? 2 : lower < 0x10000 ? 3 : 4))
                return nullptr;
            o = putCodePoint(lower, o);
        }
        i += length;
    }
    return o;
}

} // namespace

void appendLowerUtf8(QByteArrayView utf8, QByteArray& out)
{
    const qsizetype n = utf8.size();
    const qsizetype mark = out.size();
    // No lower case takes more than one and a half times the bytes of its capital.
    out.resize(mark + n + n / 2 + 4);
    char* const begin = out.data() + mark;
    char* const o = foldInto<false>(utf8, begin, out.data() + out.size());
    if (!o) {
        // Let Qt's decoder decide what this text is.
        out.truncate(mark);
        out.append(QString::fromUtf8(utf8).toLower().toUtf8());
        return;
    }
    out.truncate(mark + (o - begin));
}

qsizetype lowerUtf8InPlace(char* text, qsizetype size)
{
    char* const o = foldInto<true>(QByteArrayView(text, size), text, text + size);
    return o ? qsizetype(o - text) : -1;
}

QByteArray lowerUtf8(QByteArrayView utf8)
{
    QByteArray out;
    appendLowerUtf8(utf8, out);
    return out;
}

} // namespace search
