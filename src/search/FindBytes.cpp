#include "search/FindBytes.h"

#include <cstring>

#ifdef __x86_64__
#include <immintrin.h>
#endif

namespace search {

namespace {

// How often a byte turns up in lower-cased mixed Chinese and Latin text, roughly (higher: more often). The
// lead bytes of the common Chinese characters come first; a continuation byte is one of 64.
int commonness(unsigned char b)
{
    if (b >= 0xE4 && b <= 0xE9)
        return 250;
    if (b >= 0xC2 && b <= 0xF4)
        return 120;
    if (b >= 0x80 && b <= 0xBF)
        return 40;
    if (b == ' ')
        return 200;
    static const char byFrequency[] = "etaoinshrdlcumwfgypbvkjxqz";
    if (const char* at = std::strchr(byFrequency, b); at && b)
        return 180 - int(at - byFrequency) * 6;
    if (b >= '0' && b <= '9')
        return 60;
    return b < 0x80 ? 50 : 10;
}

struct Pair {
    std::size_t first = 0;
    std::size_t second = 1;
};

#ifdef __x86_64__
// The first of the positions a mask marks (bit k: at + k) where the whole needle stands, or nullptr.
inline const char* firstWhole(const char* at, unsigned mask, const char* needle, std::size_t m)
{
    for (; mask != 0; mask &= mask - 1)
        if (const char* p = at + __builtin_ctz(mask); std::memcmp(p, needle, m) == 0)
            return p;
    return nullptr;
}

// Tests the positions 32 at a time (the SSE2 one 16): the first match goes to found; returns where it
// stopped, the positions left being the caller's.
__attribute__((target("avx2"))) std::size_t scanAvx2(const char* h, std::size_t n, const char* needle,
                                                       std::size_t m, Pair p, const char*& found)
{
    const __m256i a = _mm256_set1_epi8(needle[p.first]);
    const __m256i b = _mm256_set1_epi8(needle[p.second]);
    std::size_t i = 0;
    for (; i + m + 31 <= n; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + i + p.first));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + i + p.second));
        const unsigned mask = unsigned(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(x, a), _mm256_cmpeq_epi8(y, b))));
        if (mask != 0 && (found = firstWhole(h + i, mask, needle, m)))
            return i;
    }
    return i;
}

std::size_t scanSse2(const char* h, std::size_t n, const char* needle, std::size_t m, Pair p, const char*& found)
{
    const __m128i a = _mm_set1_epi8(needle[p.first]);
    const __m128i b = _mm_set1_epi8(needle[p.second]);
    std::size_t i = 0;
    for (; i + m + 15 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + p.first));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + p.second));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(y, b))));
        if (mask != 0 && (found = firstWhole(h + i, mask, needle, m)))
            return i;
    }
    return i;
}

const bool kAvx2 = __builtin_cpu_supports("avx2");
#endif

} // namespace

ByteFinder::ByteFinder(QByteArray needle) : m_needle(std::move(needle))
{
    const auto rarest = [&](std::size_t other) {
        std::size_t at = other == 0 ? 1 : 0;
        for (std::size_t i = 0; i < std::size_t(m_needle.size()); ++i)
            if (i != other && commonness(uchar(m_needle[qsizetype(i)])) < commonness(uchar(m_needle[qsizetype(at)])))
                at = i;
        return at;
    };
    if (m_needle.size() >= 2) {
        m_first = rarest(std::size_t(-1));
        m_second = rarest(m_first);
    }
}

const char* ByteFinder::find(const char* haystack, std::size_t n) const
{
    const char* const needle = m_needle.constData();
    const std::size_t m = std::size_t(m_needle.size());
    if (m == 0)
        return haystack;
    if (n < m)
        return nullptr;
    if (m == 1)
        return static_cast<const char*>(std::memchr(haystack, needle[0], n));
    std::size_t i = 0;
#ifdef __x86_64__
    const Pair p{m_first, m_second};
    const char* found = nullptr;
    i = kAvx2 ? scanAvx2(haystack, n, needle, m, p, found) : scanSse2(haystack, n, needle, m, p, found);
    if (found)
        return found;
#endif
    // The last positions (fewer than a vector's width, or a short text), one by one.
    for (; i + m <= n; ++i)
        if (haystack[i + m_first] == needle[m_first] && haystack[i + m_second] == needle[m_second]
            && std::memcmp(haystack + i, needle, m) == 0)
            return haystack + i;
    return nullptr;
}

const char* findBytes(const char* haystack, std::size_t n, const char* needle, std::size_t m)
{
    return ByteFinder(QByteArray(needle, qsizetype(m))).find(haystack, n);
}

} // namespace search
