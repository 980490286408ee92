// Stationery templates applied to a real note page.
#include "ShellFixture.h"

#include "shell/MainWindowUi.h"

#include "editor/TTXT1.h"
#include "platform/core/Component.h"

#include <QAction>
#include <QFile>
#include <QMenu>

namespace {

using shtest::ShellFixture;

// Runs template menu items against real note windows, opened in a shown main window.
class Templates : public ShellFixture {
protected:
    // Finds the item in PopupMenuXuanCai whose hint equals the template file name, or returns null
    // if none has it.
    QAction* templateItem(const QString& fileName) const
    {
        for (QAction* item : window->ui().PopupMenuXuanCai->actions())
            if (platform::hint(item) == fileName)
                return item;
        return nullptr;
    }
};

TEST_F(Templates, TheNotesTextGoesEscapedIntoTheTemplatesPlace)
{
    open();
    window->showCentred();
    // The first paragraph holds escaped markup, so the note's text is "a <b> & c".
    TTXT1* note = openNote("t", "100000000000000001",
                           "<HTML><BODY><P>a &lt;b&gt; &amp; c</P><P>second line</P></BODY></HTML>");
    QAction* item = templateItem("01XinJian.hss");
    ASSERT_TRUE(item);
    item->trigger();
    EXPECT_TRUE(note->IsModified);
    const QString page = pageOf(note);
    EXPECT_TRUE(page.contains(QStringLiteral("信笺"))) << page.toStdString();
    // The text goes into the template as escaped text, so no live <b> tag appears, and the two
    // paragraphs are joined by a <br>.
    EXPECT_TRUE(page.contains("a &lt;b&gt; &amp; c")) << page.toStdString(); // text, not markup
    EXPECT_FALSE(page.contains("<b>"));
    EXPECT_TRUE(page.contains("<br>", Qt::CaseInsensitive));
    // The visible text still shows the angle brackets and the second line.
    const QString text = bodyTextOf(note);
    EXPECT_TRUE(text.contains("a <b> & c"));
    EXPECT_TRUE(text.contains("second line"));
}

TEST_F(Templates, NothingHappensWithoutANoteWindowOrWithoutTheFile)
{
    open();
    QAction* item = templateItem("02BianQian.hss");
    ASSERT_TRUE(item);
    // With no note window open, the item does nothing and raises no error.
    item->trigger(); // no note window
    EXPECT_TRUE(errors.isEmpty());
    window->showCentred();
    TTXT1* note = openNote("t", "100000000000000001", "<HTML><BODY>keep</BODY></HTML>");
    // The menu item was built at start, so it still exists after its file is removed; triggering
    // it then must leave the note unchanged and unmodified.
    ASSERT_TRUE(QFile::remove(file("QYSystem/Skinlist/XCList/02BianQian.hss")));
    item->trigger(); // the file went away since start
    EXPECT_FALSE(note->IsModified);
    EXPECT_TRUE(bodyTextOf(note).contains("keep"));
}

TEST_F(Templates, ATemplateWithoutItsPlaceKeepsTheNotesText)
{
    // This template has a byte order mark but no "&nbsp;&nbsp;" mark, only one paragraph of its
    // own.
    QFile plain(file("QYSystem/Skinlist/XCList/09Plain.hss"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("\xEF\xBB\xBF<HTML><BODY style=\"color:red\"><P>\xE7\xBA\xB8</P></BODY></HTML>\r\n");
    plain.close();
    open();
    window->showCentred();
    TTXT1* note = openNote("t", "100000000000000001", "<HTML><BODY><P>first</P><P>second</P></BODY></HTML>");
    QAction* item = templateItem("09Plain.hss");
    ASSERT_TRUE(item);
    item->trigger();
    EXPECT_TRUE(note->IsModified);
    const QString text = bodyTextOf(note);
    // With no mark, the template's paragraph comes first and the note's text follows it.
    EXPECT_TRUE(text.startsWith(QStringLiteral("纸"))) << text.toStdString();
    EXPECT_TRUE(text.contains("first")) << text.toStdString();
    EXPECT_TRUE(text.contains("second")) << text.toStdString();
}

TEST_F(Templates, AReadOnlyNoteIsNotRewritten)
{
    open();
    window->showCentred();
    QAction* item = templateItem("01XinJian.hss");
    ASSERT_TRUE(item);
    const QByteArray page = "<HTML><BODY><P><B>bold</B></P><TABLE><TR><TD>cell</TD></TR></TABLE></BODY></HTML>";
    // Each read-only switch is found by its action's object name and is tested on a note of its
    // own.
    for (const char* readOnly : {"WBOlRed", "WB_OlRedO1"}) {
        TTXT1* note = openNote(readOnly, "100000000000000001", page);
        QAction* switchOn = window->findChild<QAction*>(QLatin1String(readOnly));
        ASSERT_TRUE(switchOn);
        switchOn->trigger();
        ASSERT_TRUE(switchOn->isChecked()) << readOnly;
        const QString before = pageOf(note);
        // Under either switch, applying a template must leave the page exactly as it was and the
        // note unmodified.
        item->trigger();
        EXPECT_FALSE(note->IsModified) << readOnly;
        EXPECT_EQ(pageOf(note), before) << readOnly;
        // Switching off and closing the note before the next pass keeps each switch's effect
        // apart.
        switchOn->trigger(); // off again
        note->close();
        idle();
    }
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
