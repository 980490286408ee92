// The font dialog on its own and behind its two commands (the page set-up panel's font button and the
// note's font command), driven through its real widgets and keys.
#include "EditorTestWindow.h"

#include "editor/EditorDialogs.h"
#include "editor/PageFontDialog.h"
#include "editor/PageSetupControls.h"
#include "editor/TTXT1.h"
#include "platform/browser/NoteBrowser.h"
#include "platform/core/IniFile.h"
#include "platform/desktop/FontFamilies.h"
#include "support/WindowShot.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

using editor::FontChoice;
using editor::PageFontDialog;

// Builds the FontChoice the tests compare with choice(); colour defaults to 0 and other members
// keep FontChoice's defaults.
FontChoice font(const QString& family, int size, int colour = 0)
{
    FontChoice c;
    c.family = family;
    c.size = size;
    c.colour = colour;
    return c;
}

// Unlike the window's part, a missing widget is recorded as a non-fatal failure naming it, and
// nullptr is returned.
template <class T>
T* part(QWidget* dialog, const char* name)
{
    T* found = dialog->findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(found) << name;
    return found;
}

QStringList listed(QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Replaces the box's text as a person would: Latin text key by key, Chinese text committed by an input
// method.
void retype(QLineEdit* box, const QString& text)
{
    // Focus, select all and Delete empty the box first, so the new text replaces the old rather
    // than adding to it.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    // Latin means every character lies in printable ASCII, 0x20 to 0x7e; an empty text counts as
    // Latin, so the box is simply left empty, as the cases with "" need.
    bool latin = true;
    for (QChar c : text)
        latin = latin && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (latin) {
        QTest::keyClicks(box, text);
        return;
    }
    // Other text arrives as one committed string, the way an input method hands over Chinese.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

// Runs `act` on the modal dialog the command opens, once it is shown; true when one was shown.
bool onModalDialog(const std::function<void()>& command, const std::function<void(PageFontDialog*)>& act)
{
    // The command runs a modal dialog, whose own event loop fires this 20 ms timer; the first tick
    // that finds a PageFontDialog as the active modal widget stops the timer and runs act once.
    // When the command shows no such dialog, the timer never finds one and false comes back.
    bool shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The dialog is created inside command(), so the active modal widget is the only way to
        // reach it from here.
        if (auto* dialog = qobject_cast<PageFontDialog*>(QApplication::activeModalWidget())) {
            poll.stop();
            shown = true;
            act(dialog);
            if (dialog->isVisible())
                dialog->reject(); // a step that did not close it must not leave the test waiting
        }
    });
    poll.start(20);
    command();
    return shown;
}

class FontDialogTest : public ::testing::Test {
protected:
    // Runs once before this suite and, being inherited, once before FontCommandTest too, so
    // familyAliases lists the families every dialog must offer.
    static void SetUpTestSuite() { platform::mapFontFamilies(); }
};

TEST_F(FontDialogTest, OpensOnTheFontAsTheProgramNamesItAndOffersTheMappedFamilies)
{
    struct Case {
        FontChoice initial;
        const char* family; // as the family box shows it
        const char* size;
    };
    // Each initial font must show unchanged: the family as given, even "No Such Family", the size
    // as a number, and empty boxes for an empty family and size 0.
    const Case cases[] = {
        {font("宋体", 12), "宋体", "12"},
        {font("新宋体", 9, 255), "新宋体", "9"},
        {font("Tahoma", 36), "Tahoma", "36"},
        {font("No Such Family", 7), "No Such Family", "7"}, // a family in use is offered, to be kept
        {font("", 0), "", ""},                             // a selection of several fonts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        // Each case builds, shows and destroys its own dialog on the stack.
        PageFontDialog dialog(c.initial);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "字体");
        EXPECT_EQ(part<QLineEdit>(&dialog, "FontFamilyEdit")->text(), c.family);
        EXPECT_EQ(part<QLineEdit>(&dialog, "FontSizeEdit")->text(), c.size);
        auto* families = part<QListWidget>(&dialog, "FontFamilyList");
        const QStringList offered = listed(families);
        for (const platform::FamilyAlias& alias : platform::familyAliases())
            EXPECT_TRUE(offered.contains(alias.family)) << alias.family.toStdString();
        // For "No Such Family" this means the list gained an entry of that name and selected it.
        if (*c.family) {
            EXPECT_EQ(families->currentItem() ? families->currentItem()->text() : QString(), c.family);
        }
        // Nothing was typed, so choice() returns the initial font, colour 255 included.
        EXPECT_EQ(dialog.choice(), c.initial);
        if (c.initial.family == "新宋体")
            qytest::saveWindowShot(&dialog, "editor-font-dialog");
    }
}

// Four boxes times three keys give twelve dialogs; Return and Enter both accept, Escape rejects,
// and none of them changes the choice.
TEST_F(FontDialogTest, EnterConfirmsAndEscapeCancelsTheWholeDialogFromEveryBox)
{
    for (const char* box : {"FontFamilyEdit", "FontFamilyList", "FontSizeEdit", "FontSizeList"}) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            SCOPED_TRACE(std::string(box) + (key == Qt::Key_Escape ? " Escape" : " Enter"));
            PageFontDialog dialog(font("宋体", 12));
            std::optional<int> result;
            QObject::connect(&dialog, &QDialog::finished, [&](int r) { result = r; });
            dialog.show();
            QWidget* target = part<QWidget>(&dialog, box);
            // Focus goes to the box before the key, so each box's own key handling is what must
            // pass Enter and Escape on to the dialog.
            target->setFocus();
            QTest::keyClick(target, key);
            // An ASSERT inside the loops ends the whole test at the first key that closes nothing.
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(*result, key == Qt::Key_Escape ? QDialog::Rejected : QDialog::Accepted);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.choice(), font("宋体", 12));
        }
    }
}

TEST_F(FontDialogTest, TypedFamiliesAndSizesAreTakenAsOfferedAndOthersCannotBeConfirmed)
{
    struct Case {
        const char* family;
        const char* size;
        bool confirmable;
        const char* chosenFamily;
        int chosenSize;
    };
    // Family names match regardless of letter case but come back spelled as the list has them, and
    // a mere beginning of a name does not count. Size 1 is accepted while 37 is not, and emptying
    // a known family or size leaves OK disabled.
    const Case cases[] = {
        {"宋体", "12", true, "宋体", 12},
        {"楷体", "20", true, "楷体", 20},
        {"tahoma", "1", true, "Tahoma", 1}, // letter case as the list spells it
        {"宋", "12", false, "", 0},          // only a beginning of a name
        {"Not A Font", "12", false, "", 0},
        {"宋体", "37", false, "", 0},
        {"宋体", "", false, "", 0}, // a known size cannot be emptied
        {"", "12", false, "", 0},   // nor a known family
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " / " + c.size);
        PageFontDialog dialog(font("新宋体", 9));
        std::optional<int> result;
        QObject::connect(&dialog, &QDialog::finished, [&](int r) { result = r; });
        dialog.show();
        auto* family = part<QLineEdit>(&dialog, "FontFamilyEdit");
        auto* size = part<QLineEdit>(&dialog, "FontSizeEdit");
        retype(family, QString::fromUtf8(c.family));
        retype(size, QString::fromUtf8(c.size));
        EXPECT_EQ(part<QDialogButtonBox>(&dialog, "")->button(QDialogButtonBox::Ok)->isEnabled(), c.confirmable);
        // When OK is disabled Return does not close the dialog either, so finished never fires and
        // result stays empty.
        QTest::keyClick(family, Qt::Key_Return);
        EXPECT_EQ(result.has_value(), c.confirmable);
        if (c.confirmable) {
            EXPECT_EQ(dialog.choice(), font(QString::fromUtf8(c.chosenFamily), c.chosenSize));
        }
    }
}

// An empty family, size 0 and colour 255 stay as they are and OK stays enabled. Row 0 of the size
// list is 8, which replaces only the size while family and colour stay.
TEST_F(FontDialogTest, AnUnknownFamilyOrSizeMayStayUnknown)
{
    PageFontDialog dialog(font("", 0, 255));
    dialog.show();
    EXPECT_TRUE(part<QDialogButtonBox>(&dialog, "")->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_EQ(dialog.choice(), font("", 0, 255));
    part<QListWidget>(&dialog, "FontSizeList")->setCurrentRow(0);
    EXPECT_EQ(dialog.choice(), font("", 8, 255));
}

class FontCommandTest : public FontDialogTest {
protected:
    // Puts the dialogs back after each test, so a hook one test replaces, such as pickColour
    // below, does not outlive it.
    void TearDown() override { editor::resetEditorDialogs(); }
    edtest::EditorTestWindow main;
};

TEST_F(FontCommandTest, ThePageFontButtonStoresTheConfirmedFontAlsoUnchangedWithoutItsStyle)
{
    editor::resetEditorDialogs(); // the real dialog
    const QString scheme = main.programFile("QYSystem/Skinlist/SetText.Seb");
    auto* button = main.part<QToolButton>("SpeedButtonPageFont");
    ASSERT_TRUE(button);
    ASSERT_EQ(button->font().family(), "宋体");
    // Making the button bold gives a mark that only a store wipes: after Return the button is
    // plain again, after Escape it stays bold.
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    const auto storedFontName = [&] {
        platform::IniFile ini;
        EXPECT_TRUE(platform::IniFile::load(scheme, ini));
        return ini.readString("SetText", "FONTName");
    };

    const struct {
        Qt::Key key;
        QString stored;
        bool bold;
    } presses[] = {{Qt::Key_Escape, "楷体", true}, {Qt::Key_Return, "宋体", false}};
    for (const auto& p : presses) {
        // The file names another font behind the program's back: only a store puts the button's back.
        {
            // The file is rewritten with 楷体 before each press, so 楷体 read afterwards means the
            // press stored nothing.
            platform::IniFile ini;
            ASSERT_TRUE(platform::IniFile::load(scheme, ini));
            ini.writeString("SetText", "FONTName", "楷体");
            ASSERT_TRUE(ini.save(scheme));
        }
        // act checks the values the dialog starts with, then presses the key in the family box.
        EXPECT_TRUE(onModalDialog([&] { button->click(); }, [&](PageFontDialog* dialog) {
            // The dialog opens on the button's 宋体 12, not on the 楷体 just written into the file.
            EXPECT_EQ(part<QLineEdit>(dialog, "FontFamilyEdit")->text(), "宋体");
            EXPECT_EQ(part<QLineEdit>(dialog, "FontSizeEdit")->text(), "12");
            QTest::keyClick(part<QLineEdit>(dialog, "FontFamilyEdit"), p.key);
        }));
        EXPECT_EQ(storedFontName(), p.stored) << p.key;
        // The button keeps the family 宋体 after either press, whatever the file now names.
        EXPECT_EQ(button->font().family(), "宋体");
        EXPECT_EQ(button->font().bold(), p.bold) << p.key;
    }

    // A family typed and confirmed with Enter is stored as typed.
    EXPECT_TRUE(onModalDialog([&] { button->click(); }, [&](PageFontDialog* dialog) {
        auto* family = part<QLineEdit>(dialog, "FontFamilyEdit");
        retype(family, QStringLiteral("楷体"));
        QTest::keyClick(family, Qt::Key_Return);
    }));
    platform::IniFile after;
    ASSERT_TRUE(platform::IniFile::load(scheme, after));
    EXPECT_EQ(after.readString("SetText", "FONTName"), "楷体");
    // Only the family was retyped, so the size is stored as the unchanged "12".
    EXPECT_EQ(after.readString("SetText", "FONTSIZE"), "12");
}

TEST_F(FontCommandTest, TheNoteFontCommandOpensOnTheSelectionsFontAndChangesOnlyWhatWasChanged)
{
    editor::resetEditorDialogs(); // the real dialog
    TTXT1* w = main.openNote("A", "100000000000000001",
                             "<html><body style=\"FONT-SIZE: 12px; FONT-FAMILY: 宋体; COLOR: #000000\">"
                             "<p>hello world</p></body></html>");
    // The page as loaded, which neither an unchanged Return nor Escape may alter.
    const QString before = edtest::pageOf(w);
    auto run = [&] { main.part<QAction>("WB_FONT")->trigger(); };

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        edtest::selectText(w, "world");
        EXPECT_TRUE(onModalDialog(run, [&](PageFontDialog* dialog) {
            EXPECT_EQ(part<QLineEdit>(dialog, "FontFamilyEdit")->text(), "宋体");
            EXPECT_EQ(part<QLineEdit>(dialog, "FontSizeEdit")->text(), "12"); // 12 px, as the page set-up names it
            QTest::keyClick(part<QLineEdit>(dialog, "FontFamilyEdit"), key);
        }));
        EXPECT_EQ(edtest::pageOf(w), before);
    }

    edtest::selectText(w, "world");
    EXPECT_TRUE(onModalDialog(run, [&](PageFontDialog* dialog) {
        auto* family = part<QLineEdit>(dialog, "FontFamilyEdit");
        retype(family, QStringLiteral("楷体"));
        QTest::keyClick(family, Qt::Key_Return);
    }));
    const QString page = edtest::pageOf(w);
    EXPECT_TRUE(page.contains("楷体")) << page.toStdString();
    EXPECT_FALSE(page.contains("size=")) << page.toStdString(); // the size was not changed
    EXPECT_FALSE(page.contains("color=")) << page.toStdString();
}

TEST_F(FontCommandTest, EverySizeTheDialogListsIsStoredAndShownAgainAsChosen)
{
    editor::resetEditorDialogs(); // the real dialog
    auto run = [&] { main.part<QAction>("WB_FONT")->trigger(); };
    // The body's 7 px differs from every size typed below, so each choice is a real change; each
    // size gets a note of its own, titled by the number.
    const QString body = "<html><body style=\"FONT-SIZE: 7px; FONT-FAMILY: 宋体; COLOR: #000000\">"; // no size listed
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36}) {
        SCOPED_TRACE(size);
        TTXT1* w = main.openNote(QString::number(size), QStringLiteral("1000000000000000%1").arg(size),
                                 (body + "<p>hello world</p></body></html>").toUtf8());
        edtest::selectText(w, "world");
        EXPECT_TRUE(onModalDialog(run, [&](PageFontDialog* dialog) {
            auto* box = part<QLineEdit>(dialog, "FontSizeEdit");
            retype(box, QString::number(size));
            QTest::keyClick(box, Qt::Key_Return);
        }));
        const QString page = edtest::pageOf(w);
        // A listed size goes into a span with a font-size in px, never into a font element, and
        // the reopened dialog reads it back as the same number.
        EXPECT_TRUE(page.contains(QStringLiteral("<span style=\"font-size: %1px;\">world</span>").arg(size)))
            << page.toStdString();
        EXPECT_FALSE(page.contains("<font")) << page.toStdString();
        edtest::selectText(w, "world");
        EXPECT_TRUE(onModalDialog(run, [&](PageFontDialog* dialog) {
            EXPECT_EQ(part<QLineEdit>(dialog, "FontSizeEdit")->text(), QString::number(size));
        }));
        w->close();
    }
}

// Size numbers mean pixels on both paths: the page set-up's number becomes the body's computed px
// size, and the note dialog's number becomes the selection's px size.
TEST_F(FontCommandTest, OneSizeNumberIsOneSizeInThePageSetUpAndInTheNoteFontDialog)
{
    editor::resetEditorDialogs(); // the real dialog
    const QString scheme = main.programFile("QYSystem/Skinlist/SetText.Seb");
    auto* pageFont = main.part<QToolButton>("SpeedButtonPageFont");
    ASSERT_TRUE(pageFont);
    TTXT1* w = main.openNote("A", "100000000000000001", editor::BuildNoteHtml("<p>hello world</p>"));
    const auto noteDialogShows = [&](const QString& size) {
        edtest::selectText(w, "world");
        EXPECT_TRUE(onModalDialog([&] { main.part<QAction>("WB_FONT")->trigger(); }, [&](PageFontDialog* dialog) {
            EXPECT_EQ(part<QLineEdit>(dialog, "FontSizeEdit")->text(), size);
        }));
    };
    const auto choose = [&](const std::function<void()>& command, int size) {
        EXPECT_TRUE(onModalDialog(command, [&](PageFontDialog* dialog) {
            auto* box = part<QLineEdit>(dialog, "FontSizeEdit");
            retype(box, QString::number(size));
            // The sample label already uses the typed size in pixels before Return is pressed.
            EXPECT_EQ(part<QLabel>(dialog, "FontSample")->font().pixelSize(), size); // the sample as the page shows it
            QTest::keyClick(box, Qt::Key_Return);
        }));
    };
    const auto bodyPixels = [&] {
        return edtest::script(w, "return parseFloat(getComputedStyle(document.body).fontSize);").toDouble();
    };
    const auto selectionPixels = [&] {
        edtest::selectText(w, "world");
        return w->Browser->selectionFont().value_or(platform::SelectionFont()).pixelSize;
    };

    // The default page: "12" in the page set-up is 12 in the note's dialog.
    ASSERT_EQ(bodyPixels(), 12);
    EXPECT_TRUE(onModalDialog([&] { pageFont->click(); }, [&](PageFontDialog* dialog) {
        EXPECT_EQ(part<QLineEdit>(dialog, "FontSizeEdit")->text(), "12");
    }));
    noteDialogShows("12");

    // 14 chosen in the page set-up is stored as it was (14), gives pages 14 px and shows as 14 in the note.
    choose([&] { pageFont->click(); }, 14);
    platform::IniFile stored;
    ASSERT_TRUE(platform::IniFile::load(scheme, stored));
    EXPECT_EQ(stored.readString("SetText", "FONTSIZE"), "14");
    EXPECT_EQ(editor::pageFontSize(pageFont), 14);
    // After SpeedButtonSETok the open note's body computes to 14 px.
    main.part<QToolButton>("SpeedButtonSETok")->click();
    EXPECT_EQ(bodyPixels(), 14);
    noteDialogShows("14");

    // 20 chosen in the note's dialog is the size 20 chosen in the page set-up gives.
    edtest::selectText(w, "world");
    choose([&] { main.part<QAction>("WB_FONT")->trigger(); }, 20);
    EXPECT_EQ(selectionPixels(), 20);
    noteDialogShows("20");
    choose([&] { pageFont->click(); }, 20);
    main.part<QToolButton>("SpeedButtonSETok")->click();
    EXPECT_EQ(bodyPixels(), 20);
}

TEST_F(FontCommandTest, TheSelectionTakesTheFontAndThePageKeepsItsOwn)
{
    // The page's font and colour stay on the BODY, so that a later change of the page's font reaches every
    // line that was not given one of its own.
    editor::resetEditorDialogs(); // the real dialog
    const QString body = "<body style=\"FONT-SIZE: 12px; FONT-FAMILY: 宋体; COLOR: #000000; LINE-HEIGHT: 150%\">";
    TTXT1* w = main.openNote("A", "100000000000000001",
                             ("<html>" + body + "line one<br>line two hello<br>line three</body></html>").toUtf8());
    edtest::selectText(w, "hello");
    EXPECT_TRUE(onModalDialog([&] { main.part<QAction>("WB_FONT")->trigger(); }, [&](PageFontDialog* dialog) {
        retype(part<QLineEdit>(dialog, "FontFamilyEdit"), QStringLiteral("楷体"));
        retype(part<QLineEdit>(dialog, "FontSizeEdit"), QStringLiteral("20"));
        QTest::keyClick(part<QLineEdit>(dialog, "FontSizeEdit"), Qt::Key_Return);
    }));
    // The colour hook answers 255 without showing a dialog, whatever colour it is offered.
    editor::editorDialogs().pickColour = [](std::optional<int>) { return std::optional<int>(255); };
    edtest::selectText(w, "hello");
    main.part<QAction>("WB_FONTColor")->trigger();
    const QString page = edtest::pageOf(w);
    // The body's opening tag comes back exactly as written, and the text before "hello" stays bare
    // up to the new element.
    EXPECT_TRUE(page.contains(body + "line one<br>line two <")) << page.toStdString();
    EXPECT_TRUE(page.contains("hello</")) << page.toStdString();
    // After the font and colour commands the element closing around "hello" may be a span or a
    // font element; either must be followed directly by the untouched last line.
    EXPECT_TRUE(page.contains("</span><br>line three</body>") || page.contains("</font><br>line three</body>"))
        << page.toStdString();
    EXPECT_TRUE(page.contains("楷体") && page.contains("font-size: 20px")) << page.toStdString();
}

} // namespace
