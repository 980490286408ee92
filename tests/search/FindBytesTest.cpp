// The byte search finds what memmem finds, at every length and near every end.
#include "search/FindBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

TEST(FindBytes, AgreesWithMemmem)
{
    std::mt19937 rng(5);
    // Few distinct bytes, so that partial matches abound.
    const std::string alphabet = "ab\xE4\xB8\x81";
    for (int round = 0; round < 20000; ++round) {
        std::string haystack(rng() % 80, ' ');
        for (char& c : haystack)
            c = alphabet[rng() % alphabet.size()];
        std::string needle(1 + rng() % 6, ' ');
        for (char& c : needle)
            c = alphabet[rng() % alphabet.size()];
        if (rng() % 3 == 0 && haystack.size() >= needle.size()) // plant it, often at the end
            haystack.replace(rng() % 2 ? haystack.size() - needle.size() : rng() % (haystack.size() - needle.size() + 1),
                             needle.size(), needle);
        const void* expected = memmem(haystack.data(), haystack.size(), needle.data(), needle.size());
        ASSERT_EQ(search::findBytes(haystack.data(), haystack.size(), needle.data(), needle.size()), expected)
            << haystack << " / " << needle;
    }
    const char text[] = "abc";
    EXPECT_EQ(search::findBytes(text, 3, "", 0), text);
    EXPECT_EQ(search::findBytes(text, 2, "abc", 3), nullptr);
}
