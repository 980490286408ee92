#pragma once
// Substring search over bytes for the lower-cased note texts. UTF-8 Chinese text repeats a few lead bytes
// and byte pairs so often that the C library's memmem advances only a few bytes at a time on short terms;
// this one first looks for the term's two rarest bytes (by how often each turns up in such text: a
// continuation byte before a Chinese lead byte, a rare letter before a common one) at their distance,
// 32 positions at a time where the processor has AVX2 (else 16), and compares the rest only there. Same
// result as memmem.
#include <QByteArray>

#include <cstddef>

namespace search {

// One needle, its rare bytes chosen once, looked for in many texts.
class ByteFinder {
public:
    explicit ByteFinder(QByteArray needle);
    // The first occurrence in haystack, or nullptr; an empty needle is found at the start.
    const char* find(const char* haystack, std::size_t size) const;
    const QByteArray& needle() const { return m_needle; }

private:
    QByteArray m_needle;
    std::size_t m_first = 0; // the positions of the two rarest bytes (different ones)
    std::size_t m_second = 1;
};

// The same for one search.
const char* findBytes(const char* haystack, std::size_t haystackSize, const char* needle, std::size_t needleSize);

} // namespace search
