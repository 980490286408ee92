// Note pages built from page settings, and BODY tags restyled.
#include "editor/NoteHtml.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The BODY start tag that default PageSettings give: margins come out top, right, bottom, left,
// the background colour goes into bgcolor and the text colour into COLOR.
const QByteArray kDefaultTag = "<BODY style=\"FONT-SIZE: 12px; FONT-FAMILY: \xE5\xAE\x8B\xE4\xBD\x93; COLOR: #000000; "
                               "LINE-HEIGHT: 150%; MARGIN: 2% 5% 2% 5%\" bgcolor=#ffffff>";

// Passes the same values as default PageSettings, so its output must hold exactly kDefaultTag,
// which the restyle cases compare against.
QByteArray restyleDefault(const QByteArray& page)
{
    // Arguments run left, right, top and bottom margin, line height, a flag, background colour, an
    // empty string, font name, font size and text colour; 16777215 gives bgcolor=#ffffff and 0
    // gives COLOR: #000000.
    return editor::RestyleNoteBody(page, "5", "5", "2", "2", "150", true, 16777215, "", "\xE5\xAE\x8B\xE4\xBD\x93",
                                   "12", 0);
}

TEST(NoteHtml, DefaultSettingsBuildTheKnownPage)
{
    // The body goes in verbatim, with its tags and entities unescaped, and no HEAD comes before
    // BODY.
    const QByteArray page = editor::buildNoteHtml(editor::PageSettings(), "a<b>c</b>&amp;");
    EXPECT_EQ(page, "<HTML>" + kDefaultTag + "a<b>c</b>&amp;</BODY></HTML>");
}

TEST(NoteHtml, MarginLettersGoInAsTheyAreButCannotEndTheAttribute)
{
    editor::PageSettings s;
    s.left = "ab";
    s.top = "1\" onload=\"x";
    s.fontName = "A&B";
    const QByteArray page = editor::buildNoteHtml(s, "");
    // Values get no check, so "ab" becomes "ab%", but quotes turn into &quot; and cannot close the
    // style attribute early; top comes first in MARGIN and left comes last.
    EXPECT_TRUE(page.contains("MARGIN: 1&quot; onload=&quot;x% 5% 2% ab%\" bgcolor=#ffffff>")) << page.constData();
    EXPECT_TRUE(page.contains("FONT-FAMILY: A&amp;B;"));
}

TEST(NoteHtml, PictureBackgroundIsADataUriOrEmpty)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath("wall.png");
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ab");
    f.close();
    editor::PageSettings s;
    s.byColour = false;
    s.backgroundPicture = picture;
    // With byColour off, the bgcolor attribute gives way to background, which holds the file's
    // bytes in base64 ("ab" becomes "YWI=").
    EXPECT_TRUE(editor::buildNoteHtml(s, "x").contains("%\" background=\"data:image/png;base64,YWI=\">x</BODY>"));
    s.backgroundPicture = dir.filePath("gone.png");
    // A file that cannot be read leaves background with no value at all, not even quotes.
    EXPECT_TRUE(editor::buildNoteHtml(s, "x").contains("%\" background=>x</BODY>"));
}

TEST(NoteHtml, ColoursAreWrittenRedGreenBlue)
{
    // The int keeps red in its low byte and blue in its third, so 0x123456 gives red 0x56, green
    // 0x34 and blue 0x12, written "#563412".
    EXPECT_EQ(editor::ColorToHtml(255), "#ff0000");
    EXPECT_EQ(editor::ColorToHtml(65280), "#00ff00");
    EXPECT_EQ(editor::ColorToHtml(16711680), "#0000ff");
    EXPECT_EQ(editor::ColorToHtml(0), "#000000");
    EXPECT_EQ(editor::ColorToHtml(16777215), "#ffffff");
    EXPECT_EQ(editor::ColorToHtml(0x123456), "#563412");
    EXPECT_EQ(editor::ColorToHtml(int(0x7F123456)), "#563412"); // cut to 24 bits
}

// Only the first real body start tag is swapped, matched without regard to case; comments, title
// text, style rules and <bodyx> are passed over, and a quoted '>' does not end the tag. A page
// with no body tag gets the new tag in front, and an unclosed tag gets the new one before it and
// is kept.
TEST(NoteHtml, RestyleReplacesOnlyTheBodyStartTag)
{
    const struct {
        const char* page;
        QByteArray expected;
    } cases[] = {
        {"<HTML><BODY style=\"x\" bgcolor=#000000>text</BODY></HTML>", "<HTML>" + kDefaultTag + "text</BODY></HTML>"},
        {"<html>\r\n<body>t</body></html>", "<html>\r\n" + kDefaultTag + "t</body></html>"},
        {"<html><head><title>My body</title></head><body class=a>t</body></html>",
         "<html><head><title>My body</title></head>" + kDefaultTag + "t</body></html>"},
        {"<html><head><style>body{color:red}</style></head><BODY>t</BODY></html>",
         "<html><head><style>body{color:red}</style></head>" + kDefaultTag + "t</BODY></html>"},
        {"<html><!-- <body> --><body a='1>2'>t</body></html>", "<html><!-- <body> -->" + kDefaultTag + "t</body></html>"},
        {"<html><bodyx><body>t", "<html><bodyx>" + kDefaultTag + "t"},
        {"plain text only", kDefaultTag + "plain text only"},
        {"<html><body style=\"never closed", "<html>" + kDefaultTag + "<body style=\"never closed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(restyleDefault(c.page), c.expected) << c.page;
}

TEST(NoteHtml, RestyleUsesTheGivenValues)
{
    const QByteArray page = editor::RestyleNoteBody("<html><body>t</body></html>", "1", "2", "3", "4", "200", true,
                                                    255, "", "Arial", "20", 16711680);
    EXPECT_EQ(page, "<html><BODY style=\"FONT-SIZE: 20px; FONT-FAMILY: Arial; COLOR: #0000ff; LINE-HEIGHT: 200%; "
                    "MARGIN: 3% 2% 4% 1%\" bgcolor=#ff0000>t</body></html>");
}

} // namespace
