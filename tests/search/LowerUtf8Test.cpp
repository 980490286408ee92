// Lower-casing UTF-8 directly gives the bytes that decoding, QString::toLower and encoding give.
#include "search/LowerUtf8.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray viaUtf16(const QByteArray& utf8) { return QString::fromUtf8(utf8).toLower().toUtf8(); }

std::string hex(const QByteArray& bytes) { return bytes.toHex(' ').toStdString(); }

// Lower-cased where it lies: the lower case, or -1 (Qt's decoder decides, or it has no room there);
// nothing past the text is written.
void expectInPlace(const QByteArray& text)
{
    const QByteArray lower = viaUtf16(text);
    QByteArray in = text + QByteArray(8, '#');
    const qsizetype m = search::lowerUtf8InPlace(in.data(), text.size());
    if (m >= 0) {
        EXPECT_EQ(in.left(m), lower) << hex(text);
    }
    EXPECT_EQ(in.mid(text.size()), QByteArray(8, '#')) << hex(text);
}

} // namespace

TEST(LowerUtf8, EveryCodePointAsQtLowersIt)
{
    QByteArray all;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp < 0xE000)
            continue;
        const QByteArray one = QString::fromUcs4(&cp, 1).toUtf8();
        ASSERT_EQ(search::lowerUtf8(one), viaUtf16(one)) << std::hex << unsigned(cp);
        all += one;
    }
    EXPECT_EQ(search::lowerUtf8(all), viaUtf16(all));
}

TEST(LowerUtf8, TextTheDecoderMendsOrDrops)
{
    const QList<QByteArray> cases = {
        "",
        "ABC xyz",
        "\xEF\xBB\xBF" "ABC",               // a byte-order mark at the start is dropped
        "A\xEF\xBB\xBF" "B",                // one inside is text
        "\xEF\xBB\xBF\xEF\xBB\xBF" "A",
        "A\xFF" "B",                        // a byte that starts nothing
        "A\xC3",                            // cut short at the end
        "\xC3\x28",                         // a lead byte without its continuation
        "\xC0\xAF" "Z",                     // overlong
        "\xED\xA0\x80" "Z",                 // an encoded surrogate
        "\xF4\x90\x80\x80" "Z",             // beyond U+10FFFF
        "\xE4\xB8" "A\xE4\xB8\xAD",         // a Chinese character cut in two
        QByteArray("A\0B", 3),              // a NUL is text
        "\xC4\xB0stanbul \xE2\x84\xAA \xC8\xBA \xF0\x90\x90\x80", // İ, the Kelvin sign, Ⱥ, a Deseret capital
        "\xEF\xBC\xA1\xEF\xBC\xBA \xCE\x91\xCE\xA3 \xD0\x96",     // full-width, Greek, Cyrillic
    };
    for (const QByteArray& c : cases) {
        EXPECT_EQ(search::lowerUtf8(c), viaUtf16(c)) << hex(c);
        expectInPlace(c);
    }

    QByteArray appended = "kept";
    search::appendLowerUtf8("AB\xFF", appended);
    EXPECT_EQ(appended, "kept" + viaUtf16("AB\xFF"));
}

TEST(LowerUtf8, RandomBytes)
{
    std::mt19937 rng(11);
    const QByteArray pieces[] = {"A", "z", "\xC3\x84", "\xE4\xB8\xAD", "\xEF\xBC\xA1", "\xF0\x90\x90\x80", "\xC4\xB0",
                                 "\x80", "\xE4", "\xEF\xBB\xBF", "\xCE\xA3", "\r\n"};
    for (int round = 0; round < 2000; ++round) {
        QByteArray text;
        const int n = int(rng() % 12);
        for (int i = 0; i < n; ++i)
            text += pieces[rng() % std::size(pieces)];
        ASSERT_EQ(search::lowerUtf8(text), viaUtf16(text)) << hex(text);
        expectInPlace(text);
    }
}

// Long texts mostly of ASCII and Chinese, as notes are, taken 32 bytes at a time: blocks whose last
// character runs into the next, capitals among them, and characters that change length (the Kelvin and
// the ohm sign shrink by two and one bytes, so that the text after them moves) or need the decoder.
TEST(LowerUtf8, LongMixedText)
{
    std::mt19937 rng(5);
    const QByteArray common[] = {"a", "Q", " ", "\r\n", "\xE4\xB8\xAD", "\xE6\x96\x87", "\xE3\x80\x82", "Za"};
    const QByteArray rare[] = {"\xE2\x84\xAA", "\xE2\x84\xA6", "\xC3\x84", "\xEF\xBC\xA1", "\xC8\xBA", "\xC4\xB0", "\xFF",
                               "\xE4\xB8", "\xEF\xBB\xBF", "\xF0\x9F\x98\x80", "\xCE\xA3"};
    for (int round = 0; round < 3000; ++round) {
        QByteArray text;
        const int n = 20 + int(rng() % 200);
        const unsigned rareOneIn = 8 + rng() % 200;
        for (int i = 0; i < n; ++i)
            text += rng() % rareOneIn ? common[rng() % std::size(common)] : rare[rng() % std::size(rare)];
        ASSERT_EQ(search::lowerUtf8(text), viaUtf16(text)) << hex(text);
        expectInPlace(text);
    }
}

TEST(LowerUtf8, InPlaceOnlyWhereTheLowerCaseHasRoom)
{
    struct Case {
        QByteArray text;
        bool inPlace;
    };
    const QList<Case> cases = {
        {"Chinese \xE4\xB8\xAD\xE6\x96\x87 AND LATIN", true},
        {"\xC8\xBA" "a", false},                 // U+023A takes three bytes in lower case
        {"\xE2\x84\xAA\xC8\xBA", true},          // after the Kelvin sign's two bytes saved, it fits
        {"\xC4\xB0", false},                      // U+0130 becomes two code points
        {"\xC3\x84\xCE\xA3\xEF\xBC\xA1", true}, // same lengths
        {"A\xFF", false},                          // Qt's decoder decides
    };
    for (const Case& c : cases) {
        QByteArray in = c.text;
        const qsizetype n = search::lowerUtf8InPlace(in.data(), in.size());
        EXPECT_EQ(n >= 0, c.inPlace) << hex(c.text);
        if (n >= 0) {
            EXPECT_EQ(in.left(n), viaUtf16(c.text)) << hex(c.text);
        }
    }
}
