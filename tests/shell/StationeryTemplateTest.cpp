/*
 * Checks the stationery template helpers as plain functions, with no window. Template bytes are
 * decoded by their byte order mark and given a CRLF after every line. Note text is escaped into
 * HTML with one <BR> per line break. fillTemplate puts that text at the template's first mark.
 * Menu captions and language keys are built from file names. The last test reads the shipped
 * template files and the base language file from the source tree named by QY_SOURCE_DIR.
 */
#include "shell/StationeryTemplate.h"

#include "platform/core/IniFile.h"
#include "platform/core/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(StationeryTemplate, LinesAreJoinedWithCrLfAfterEveryLine)
{
    // LF, CRLF and a lone CR each end a line, and the last line "d" gains a CRLF too.
    EXPECT_EQ(shell::templateTextFromBytes("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd\r\n");
    // Input already ending in CRLF gets no second one.
    EXPECT_EQ(shell::templateTextFromBytes("a\r\n"), "a\r\n");
    EXPECT_EQ(shell::templateTextFromBytes("a\n\nb"), "a\r\n\r\nb\r\n");
    // Empty bytes give empty text, not a lone CRLF.
    EXPECT_EQ(shell::templateTextFromBytes(""), "");
}

TEST(StationeryTemplate, TheEncodingComesFromTheByteOrderMark)
{
    const QString text = QStringLiteral("信笺");
    EXPECT_EQ(shell::templateTextFromBytes("\xEF\xBB\xBF" + text.toUtf8()), text + "\r\n");
    EXPECT_EQ(shell::templateTextFromBytes(platform::toUtf16LeWithBom(text)), text + "\r\n");
    // Big-endian UTF-16 is built by hand: FE FF, then the high byte and the low byte of each
    // character.
    QByteArray be("\xFE\xFF");
    for (QChar c : text)
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    EXPECT_EQ(shell::templateTextFromBytes(be), text + "\r\n");
    EXPECT_EQ(shell::templateTextFromBytes(text.toUtf8()), text + "\r\n"); // ANSI is UTF-8 here
}

TEST(StationeryTemplate, NoteTextIsEscapedAndEveryLineBreakKept)
{
    EXPECT_EQ(shell::noteTextToHtml("a<b>&c"), "a&lt;b&gt;&amp;c");
    // Each of CRLF, CR and LF becomes exactly one <BR>, so CRLF is not counted as two breaks.
    EXPECT_EQ(shell::noteTextToHtml("one\r\ntwo\rthree\nfour"), "one<BR>two<BR>three<BR>four");
    // Two breaks in a row keep both, giving an empty line.
    EXPECT_EQ(shell::noteTextToHtml("x\n\ny"), "x<BR><BR>y");
    EXPECT_EQ(shell::noteTextToHtml("<script>alert(1)</script>"), "&lt;script&gt;alert(1)&lt;/script&gt;");
}

TEST(StationeryTemplate, TheFirstMarkTakesTheTextElseItFollowsTheBodyContent)
{
    // The first mark "&nbsp;&nbsp;" is replaced and a second one stays. "&NBSP;&NBSP;" in capitals
    // is no mark, so T goes before the closing body tag, which is matched in any case ("</Body>").
    // With no body tag T is appended, and an empty template gives T alone.
    const struct {
        const char* templ;
        const char* page;
    } cases[] = {
        {"<P>&nbsp;&nbsp;</P><P>&nbsp;&nbsp;</P>", "<P>T</P><P>&nbsp;&nbsp;</P>"},
        {"<HTML><BODY><P>&NBSP;&NBSP;</P></BODY></HTML>", "<HTML><BODY><P>&NBSP;&NBSP;</P>T</BODY></HTML>"}, // exact case
        {"<html><body><p>none</p></Body></html>", "<html><body><p>none</p>T</Body></html>"},
        {"<P>none</P>", "<P>none</P>T"},
        {"", "T"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::fillTemplate(QString::fromLatin1(c.templ), "T"), QString::fromLatin1(c.page)) << c.templ;
}

TEST(StationeryTemplate, MenuCaptions)
{
    // Index 0 shows as "01", and a given language caption replaces the file name.
    EXPECT_EQ(shell::templateMenuCaption(0, "ab.hss", QStringLiteral("信笺")), QStringLiteral("01 信笺"));
    EXPECT_EQ(shell::templateMenuCaption(1, "xy1.hss", {}), "02 xy1");
    // Only the ".hss" ending is dropped, so "a.b.hss" keeps "a.b".
    EXPECT_EQ(shell::templateMenuCaption(11, "a.b.hss", {}), "12 a.b");
    // Index 99 shows as "100", so the number is padded to two digits but never cut.
    EXPECT_EQ(shell::templateMenuCaption(99, "z.hss", {}), "100 z");
    // The language key is the file name's first two characters.
    EXPECT_EQ(shell::templateLanguageKey("01XinJian.hss"), "01");
}

// The shipped templates: each marks the note's place, and its first two characters name its caption.
TEST(ShippedTemplates, HaveTheMarkAndACaption)
{
    const QString source = QStringLiteral(QY_SOURCE_DIR);
    QFile lang(source + "/data/lang/10-base.ini");
    ASSERT_TRUE(lang.open(QIODevice::ReadOnly));
    const QString base = QString::fromUtf8(lang.readAll());
    const QStringList files = QDir(source + "/data/QYSystem/Skinlist/XCList").entryList({"*.hss"}, QDir::Files);
    ASSERT_GE(files.size(), 2);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile f(source + "/data/QYSystem/Skinlist/XCList/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = shell::templateTextFromBytes(f.readAll());
        EXPECT_TRUE(text.contains("&nbsp;&nbsp;"));
        EXPECT_TRUE(text.contains("<HTML>", Qt::CaseInsensitive));
        // The base language file must hold a line that starts with the key followed by "=".
        EXPECT_TRUE(base.contains("\n" + shell::templateLanguageKey(name) + "="));
    }
}

} // namespace
