/*
 * Checks the text helpers: ANSI conversion, which writes UTF-8 and reads either UTF-8 or GB18030,
 * and UTF-16LE conversion with a byte order mark. It also checks case-insensitive file-name masks,
 * and strToInt and strToIntDef along with the ConvertError that strToInt throws. Each test is a
 * table of inputs and expected results, so a new case is one more row.
 */
#include "platform/core/Text.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Text, AnsiIsWrittenAsLosslessUtf8)
{
    const QString text = QStringLiteral("笔记 Notes ✓ \U0001F600");
    // Characters outside the Basic Multilingual Plane survive too, since toAnsi emits plain UTF-8.
    EXPECT_EQ(toAnsi(text), text.toUtf8());
    EXPECT_EQ(fromAnsi(toAnsi(text)), text);
}

// Text from a Chinese desktop: valid UTF-8 is UTF-8, anything else is GB18030 (GBK's superset).
TEST(Text, AnsiIsReadAsUtf8WhenValidElseGb18030)
{
    struct Case {
        const char* hex;
        const char* text;
    } cases[] = {
        {"", ""},
        {"4e6f74657320310d0a", "Notes 1\r\n"},
        {"e7ac94e8aeb0e69cac", "笔记本"},              // UTF-8
        {"e4bda0e5a5bd", "你好"},                      // valid in both: UTF-8 wins
        {"b1cabcc7b1be", "笔记本"},                    // GBK
        {"d6d0cec4b1eacce220414243", "中文标题 ABC"},  // GBK with ASCII
        {"a2e3", "€"},                                 // GB18030 two-byte
        {"9439fc36", "\U0001F600"},                   // GB18030 four-byte
        {"e7acb1be", "绗本"},                          // one stray byte makes the whole text GB18030
        {"e7ac", "绗"},                                // UTF-8 cut at the end
        {"eda0b1be", "頎本"},                          // an encoded surrogate is no UTF-8
        {"c0afb1be", "蜡本"},                          // nor an overlong form
    };
    // The choice is made for the whole text. If any sequence is not valid UTF-8, every byte is
    // decoded as GB18030, which is why one stray byte changes the reading of the characters before
    // it.
    for (const Case& c : cases)
        EXPECT_EQ(fromAnsi(QByteArray::fromHex(c.hex)), QString::fromUtf8(c.text)) << c.hex;
}

TEST(Text, Utf16LeWithAndWithoutMark)
{
    const QByteArray withMark = QByteArray::fromHex("fffe41003a7b0a00");
    const QByteArray withoutMark = QByteArray::fromHex("41003a7b0a00");
    const QString expected = QStringLiteral("A笺\n");
    EXPECT_EQ(fromUtf16Le(withMark), expected);
    // Without the mark the bytes are still taken as little-endian.
    EXPECT_EQ(fromUtf16Le(withoutMark), expected);
    EXPECT_EQ(toUtf16LeWithBom(expected), withMark);
    // The mark is always written, so an empty string gives the two mark bytes alone.
    EXPECT_EQ(toUtf16LeWithBom(QString()), QByteArray::fromHex("fffe"));
    EXPECT_EQ(fromUtf16Le(QByteArray::fromHex("fffe")), QString());
    EXPECT_EQ(fromUtf16Le(QByteArray()), QString());
    // A trailing odd byte is no character.
    EXPECT_EQ(fromUtf16Le(QByteArray::fromHex("fffe410042")), QStringLiteral("A"));
    // Lone surrogates survive a round trip unchanged.
    const QByteArray lone = QByteArray::fromHex("fffe00d84100");
    EXPECT_EQ(toUtf16LeWithBom(fromUtf16Le(lone)), lone);
}

TEST(Text, MaskMatchesWithoutLetterCase)
{
    struct Case {
        const char* mask;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.BUN", "x.bun", true},
        {"*.bun", "123-456.BUN", true},
        {"*.ini", "A.ini", true},
        {"*.ini", "A.ini.bak", false},
        {"*.ini", "ini", false},
        {"*.ini", ".ini", true},
        {"a?c.ini", "ABC.INI", true},
        {"a?c.ini", "ac.ini", false},
        {"a?c.ini", "abbc.ini", false},
        {"*", "anything at all", true},
        {"*", "", true},
        {"*.*", "README", true},
        {"*.*", "a.b", true},
        {"*a*b*", "xxAyyBzz", true},
        {"*a*b*", "xxByyAzz", false},
        {"[ab].txt", "[ab].txt", true}, // brackets are plain characters
        {"[ab].txt", "a.txt", false},
        {"XC*.html", "xc01 Plan.HTML", true},
        {"笔记*.txt", "笔记一.TXT", true},
        {"Ä*", "äpfel", true},
        {"", "a", false},
    };
    // A star matches any run of characters, the empty run included, and a question mark matches
    // exactly one character. Letters are compared without case, also outside ASCII. An empty mask
    // matches no name, while *.* also matches a name with no dot.
    for (const Case& c : cases)
        EXPECT_EQ(maskMatches(QString::fromUtf8(c.mask), QString::fromUtf8(c.name)), c.matches)
            << c.mask << " vs " << c.name;
}

TEST(Text, StrToIntAcceptsTheClassLibraryForms)
{
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"0", 0},
        {"1200", 1200},
        {"+5", 5},
        {"-5", -5},
        {"-0", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$FF", 255},
        {"$ff", 255},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-$10", -16},
        {"+0x10", 16},
        {"$7FFFFFFF", 2147483647},
        {"$FFFFFFFF", -1}, // all 32 bits, as the class library reads hexadecimal
        {"$80000000", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        // Both functions take the same forms: an optional sign, then decimal digits or a $ or 0x
        // hexadecimal prefix. Hexadecimal keeps all 32 bits as a two's-complement pattern, so
        // $80000000 gives the lowest int. Decimal is bounded by the int range.
        EXPECT_EQ(strToInt(QString::fromUtf8(c.text)), c.value) << c.text;
        EXPECT_EQ(strToIntDef(QString::fromUtf8(c.text), 99), c.value) << c.text;
    }
}

TEST(Text, StrToIntRefusesEverythingElse)
{
    const char* cases[] = {
        "", " ", " 1", "1 ", "\t1", "+", "-", "--1", "+-1", "$", "0x", "x10", "1a", "12 34", "1.0", "1e3",
        "2147483648", "-2147483649", "99999999999999999999", "$100000000", "0x1FFFFFFFF", "$G", "0x-1", "- 1",
        "１２", // full-width digits
        "٣",    // Arabic-Indic digit
    };
    for (const char* text : cases) {
        const QString s = QString::fromUtf8(text);
        // Every refusal is the same for both functions: strToIntDef returns the default and
        // strToInt throws ConvertError.
        EXPECT_EQ(strToIntDef(s, 99), 99) << text;
        try {
            // Any text here that returns normally fails the test.
            strToInt(s);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const ConvertError& e) {
            // The message quotes the text exactly as given, blanks included.
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("'%1' is not a valid integer value").arg(s));
        }
    }
}

TEST(Text, ConvertErrorNamesTheText)
{
    EXPECT_STREQ(ConvertError(QStringLiteral("abc")).what(), "'abc' is not a valid integer value");
    // An empty text gives an empty pair of quotes in the message.
    EXPECT_STREQ(ConvertError(QString()).what(), "'' is not a valid integer value");
    // The message is UTF-8, so non-ASCII text comes back intact.
    EXPECT_EQ(QString::fromUtf8(ConvertError(QStringLiteral("宽")).what()), QStringLiteral("'宽' is not a valid integer value"));
    // A text holding a percent placeholder is refused like any other.
    EXPECT_THROW(strToInt(QStringLiteral("%1x")), ConvertError);
}
