// Page text scheme files: reading, writing and the background rule.
#include "editor/TextScheme.h"

#include "platform/core/IniFile.h"
#include "platform/core/Text.h"
#include "storage/MainPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds an IniFile from the text as UTF-16LE bytes with a byte-order mark, the same parsing path
// that fromBytes uses for scheme data.
platform::IniFile iniOf(const QString& text) { return platform::IniFile::fromBytes(platform::toUtf16LeWithBom(text)); }

TEST(TextScheme, MissingKeysGiveTheDefaults)
{
    // Empty text has no section, so every field keeps its default except byColour, which reads as
    // false when its flag is missing.
    const editor::PageSettings s = editor::readTextScheme(iniOf(""));
    editor::PageSettings expected;
    expected.byColour = false; // the stored flag; the radio rule decides later
    EXPECT_EQ(s, expected);
}

TEST(TextScheme, ValuesAreReadByTheirKinds)
{
    // The section and key names here differ in case from the written form, so lookup ignores case;
    // "0x10" reads as hex 16, the unreadable "big" falls back to font size 12, a flag of 2 counts
    // as set and "zz" counts as unset.
    const editor::PageSettings s = editor::readTextScheme(iniOf(
        "[settext]\r\ntxtl=abc\r\nTxtR=\r\nTxtT=7\r\nTxtLinJ=200\r\nTxtBGS=0x10\r\nFONTSIZE=big\r\n"
        "FONTName=Arial\r\nFONTCOLOR=255\r\nTxtBGSIS=2\r\nTxtBGTuIS=zz\r\n"));
    EXPECT_EQ(s.left, "abc");
    EXPECT_EQ(s.right, "");   // present but empty: an empty box
    EXPECT_EQ(s.top, "7");
    // TxtB is absent from the text, so bottom keeps its default of "2".
    EXPECT_EQ(s.bottom, "2"); // missing
    EXPECT_EQ(s.lineHeight, "200");
    EXPECT_EQ(s.backgroundColour, 16);
    EXPECT_EQ(s.fontSize, 12);
    EXPECT_EQ(s.fontName, "Arial");
    EXPECT_EQ(s.fontColour, 255);
    EXPECT_TRUE(s.byColour);
    EXPECT_FALSE(s.byPicture);
}

// The cases: a set colour flag wins; with only the picture flag, the picture is used only if the
// file exists, otherwise colour; with neither flag, colour is used.
TEST(TextScheme, BackgroundRuleTakesThePictureOnlyWhenItExists)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath("p.png");
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two bytes are enough for the picture file to exist on disk.
    f.write("ab");
    f.close();
    const struct {
        bool colourFlag, pictureFlag, exists, expectColour;
    } cases[] = {
        {true, true, true, true}, {false, true, true, false}, {false, true, false, true}, {false, false, true, true},
    };
    for (const auto& c : cases) {
        editor::PageSettings s;
        s.byColour = c.colourFlag;
        s.byPicture = c.pictureFlag;
        s.backgroundPicture = c.exists ? picture : dir.filePath("none.png");
        editor::resolveBackground(s);
        EXPECT_EQ(s.byColour, c.expectColour);
        // Whatever the flags were, exactly one of byColour and byPicture is set afterwards.
        EXPECT_EQ(s.byPicture, !c.expectColour);
    }
}

TEST(TextScheme, NewFileHoldsTheKeysInOrderAndNumbersAsIntegers)
{
    // Apart from the three fields set here, a default PageSettings is written, so the expected
    // text also shows each default: margins 5, 5, 2, 2, font size 12 and the default background
    // and font.
    editor::PageSettings s;
    s.left = "x1";
    s.lineHeight = "300";
    s.fontColour = -16777201; // a system colour stays as its number
    platform::IniFile ini;
    editor::writeTextScheme(ini, s);
    const QString expected = QStringLiteral(
        "[SetText]\r\nTxtL=5\r\nTxtR=5\r\nTxtT=2\r\nTxtB=2\r\nTxtLinJ=300\r\nTxtBGS=16777215\r\nTxtBGTu=\r\n"
        "TxtBGSIS=1\r\nTxtBGTuIS=0\r\nFONTName=宋体\r\nFONTSIZE=12\r\nFONTCOLOR=-16777201\r\n");
    // startsWith leaves room for any keys written after FONTCOLOR.
    EXPECT_TRUE(platform::fromUtf16Le(ini.toBytes()).startsWith(expected)) << platform::fromUtf16Le(ini.toBytes()).toStdString();
}

TEST(TextScheme, WritingKeepsOtherKeysAndTheirPlaces)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txs");
    // The file holds a second section and an unknown key, and FONTSIZE is listed first in its
    // section.
    platform::IniFile ini = iniOf("[Other]\r\nk=v\r\n[SetText]\r\nFONTSIZE=9\r\nExtra=1\r\n");
    ASSERT_TRUE(ini.save(path));
    editor::PageSettings s;
    s.fontSize = 20;
    // Saving rewrites only the scheme keys: [Other] and Extra survive, and FONTSIZE keeps its
    // first place instead of moving to its place in the written order.
    ASSERT_TRUE(editor::saveTextSchemeFile(path, s));
    platform::IniFile back;
    ASSERT_TRUE(platform::IniFile::load(path, back));
    EXPECT_EQ(back.readString("Other", "k"), "v");
    EXPECT_EQ(back.keyNames("SetText").first(), "FONTSIZE");
    EXPECT_EQ(back.readString("SetText", "Extra"), "1");
    editor::PageSettings read;
    ASSERT_TRUE(editor::loadTextSchemeFile(path, read));
    EXPECT_EQ(read.fontSize, 20);
}

TEST(TextScheme, MissingFileLoadsAsDefaultsUnreadableOneIsAnError)
{
    QTemporaryDir dir;
    editor::PageSettings s;
    // The 99 must be replaced, which shows that a missing file resets the settings to their
    // defaults (12) and still reports success.
    s.fontSize = 99;
    ASSERT_TRUE(editor::loadTextSchemeFile(dir.filePath("none.txs"), s));
    EXPECT_EQ(s.fontSize, 12);
    // A folder with a scheme file's name cannot be read or written as a file, so both load and
    // save fail and fill in the error text.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.txs"));
    QString error;
    EXPECT_FALSE(editor::loadTextSchemeFile(dir.filePath("folder.txs"), s, &error));
    EXPECT_FALSE(editor::saveTextSchemeFile(dir.filePath("folder.txs"), s, &error));
}

TEST(TextScheme, SchemeNamesNeverLeaveTheSchemeFolder)
{
    // Names that are accepted include non-ASCII text, ".." inside a name and inner spaces.
    for (const char* good : {"Mine", "我的方案", "a..b", "a b"})
        EXPECT_TRUE(editor::isValidSchemeName(QString::fromUtf8(good))) << good;
    // Names that are rejected: empty or blank names, "." and "..", path separators, a drive colon,
    // wildcard and quote characters, angle brackets, a pipe and a tab.
    for (const char* bad : {"", "  ", ".", "..", "../x", "a/b", "a\\b", "c:x", "a*", "a?", "a\"b", "<a>", "a|b", "a\tb"})
        EXPECT_FALSE(editor::isValidSchemeName(QString::fromUtf8(bad))) << bad;
}

TEST(TextScheme, SchemePathsLieInTheProgramFolder)
{
    QTemporaryDir dir;
    // initMainPaths sets the program folder, and both scheme paths are built under its
    // QYSystem/Skinlist folder.
    storage::initMainPaths(dir.path());
    EXPECT_EQ(editor::defaultSchemeFile(), dir.path() + "/QYSystem/Skinlist/SetText.Seb");
    EXPECT_EQ(editor::userSchemeFile("A"), dir.path() + "/QYSystem/Skinlist/User/A.txs");
}

} // namespace
