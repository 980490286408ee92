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
    EXPECT_EQ(search::findBytes(text, 3, "c", 1), text + 2);
    EXPECT_EQ(search::findBytes(text, 3, "", 0), text);
    EXPECT_EQ(search::findBytes(text, 2, "abc", 3), nullptr);
}

// Long texts go through the vector loop, which tests the needle's two rarest bytes first (here a
// continuation byte and a rare letter, anywhere in the needle); one finder serves every text.
TEST(FindBytes, LongTextsAgreeWithMemmem)
{
    std::mt19937 rng(9);
    const std::string alphabet = "aez \xE4\xE5\xB8\x81\x80";
    for (int round = 0; round < 3000; ++round) {
        std::string needle(2 + rng() % 12, ' ');
        for (char& c : needle)
            c = alphabet[rng() % alphabet.size()];
        const search::ByteFinder finder(QByteArray(needle.data(), qsizetype(needle.size())));
        for (int text = 0; text < 4; ++text) {
            std::string haystack(rng() % 400, ' ');
            for (char& c : haystack)
                c = alphabet[rng() % alphabet.size()];
            if (rng() % 2 == 0 && haystack.size() >= needle.size())
                haystack.replace(rng() % (haystack.size() - needle.size() + 1), needle.size(), needle);
            const void* expected = memmem(haystack.data(), haystack.size(), needle.data(), needle.size());
            ASSERT_EQ(finder.find(haystack.data(), haystack.size()), expected) << haystack << " / " << needle;
        }
    }
}
