#pragma once
// Substring search over bytes for the lower-cased note texts. UTF-8 Chinese text repeats a few lead bytes
// and byte pairs so often that the C library's memmem advances only a few bytes at a time on short terms;
// this one first looks for the term's first and last byte at their distance, sixteen positions at a time,
// and compares the rest only there. Same result as memmem.
#include <cstddef>

namespace search {

// The first occurrence of needle in haystack, or nullptr; an empty needle is found at the start.
const char* findBytes(const char* haystack, std::size_t haystackSize, const char* needle, std::size_t needleSize);

} // namespace search
