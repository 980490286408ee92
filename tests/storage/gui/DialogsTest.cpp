// The message and input boxes, driven by a script from inside their own modal loops.
#include "StandInMainWindow.h"
#include "platform/core/Text.h"
#include "storage/gui/Dialogs.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

using namespace storage;
using qytest::MainWindowFixture;

namespace {

// Answers an input box by typing `entry` into it (replacing the preset) and pressing OK or Cancel.
DialogScript typeAndAnswer(const QString& entry, bool ok, QList<DialogRequest>* seen = nullptr)
{
    // The script is called with the open box and the request that raised it; the request is
    // recorded before the cast so callers can count calls even when the box turns out not to be an
    // input box.
    return [=](QDialog* box, const DialogRequest& request) {
        if (seen)
            seen->append(request);
        auto* input = qobject_cast<QInputDialog*>(box);
        // ASSERT_TRUE returns from this lambda only, so a wrong box type fails the test but leaves
        // the box open for the modal loop to handle.
        ASSERT_TRUE(input);
        input->setTextValue(entry);
        // accept and reject end the box's modal loop, which is what returns control to the AskText
        // call under test.
        ok ? input->accept() : input->reject();
    };
}

} // namespace

class DialogsTest : public MainWindowFixture {};

TEST_F(DialogsTest, InfoAndQuestionBoxesAreOwnedAndTitledLikeTheMainWindow)
{
    QList<DialogRequest> seen;
    QStringList shownTexts;
    // The script runs while the box is already shown and modal, so visibility, parent and title
    // can be checked on the live box.
    setDialogScript([&](QDialog* box, const DialogRequest& request) {
        seen.append(request);
        auto* message = qobject_cast<QMessageBox*>(box);
        ASSERT_TRUE(message);
        EXPECT_TRUE(message->isVisible());
        EXPECT_EQ(message->parentWidget(), window.get());
        EXPECT_EQ(message->windowTitle(), window->title->text());
        shownTexts.append(message->text());
        // Only the question whose text is exactly "yes?" gets Yes, so the two AskYesNo calls below
        // expect opposite answers.
        if (request.kind == DialogKind::YesNo)
            message->button(request.text == "yes?" ? QMessageBox::Yes : QMessageBox::No)->click();
        else
            message->button(QMessageBox::Ok)->click();
    });
    // The request keeps the caller's CR characters while the box shows each CR as a line feed, as
    // the checks on seen[0] and shownTexts[0] compare.
    ShowInfo("line1\r\rline3");
    EXPECT_TRUE(AskYesNo("yes?"));
    EXPECT_FALSE(AskYesNo("no?"));
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].kind, DialogKind::Info);
    EXPECT_EQ(seen[0].text, "line1\r\rline3");
    EXPECT_EQ(seen[0].caption, QStringLiteral("小记"));
    EXPECT_EQ(shownTexts[0], "line1\n\nline3");
    EXPECT_EQ(seen[1].kind, DialogKind::YesNo);
}

TEST_F(DialogsTest, AQuestionLeftOpenByTheScriptIsDeclined)
{
    // A script that neither accepts nor rejects leaves the box open; the calls must still return,
    // and with their negative answers.
    setDialogScript([](QDialog*, const DialogRequest&) {});
    EXPECT_FALSE(AskYesNo("anything"));
    EXPECT_EQ(AskText('s', "p", "x"), kAskTextCancelled);
}

TEST_F(DialogsTest, AskTextResults)
{
    // Each row is a proposal, what the user types, whether OK is pressed, and the expected result:
    // an empty result when the trimmed entry equals the proposal or is blank, the trimmed entry
    // when it differs, and the cancelled value on Cancel.
    const struct {
        const char* proposed;
        const char* entry;
        bool ok;
        const char* result;
    } cases[] = {
        {"Work", "Work", true, ""},
        {"Work", "  Work  ", true, ""},
        {"Work", "Work2", true, "Work2"},
        {"Work", "", true, ""},
        {"Work", "   ", true, ""},
        {"Work", "Changed", false, "[]"},
        {"  Work  ", "  Work  ", true, "Work"}, // the proposal is not trimmed
        {"", " new name ", true, "new name"},
    };
    for (const auto& c : cases) {
        QList<DialogRequest> seen;
        setDialogScript(typeAndAnswer(QString::fromUtf8(c.entry), c.ok, &seen));
        EXPECT_EQ(AskText('s', "Name", QString::fromUtf8(c.proposed)), QString::fromUtf8(c.result))
            << "proposed '" << c.proposed << "' entry '" << c.entry << "'";
        ASSERT_EQ(seen.size(), 1);
        // The prompt handed to the box is the caller's prompt followed by a colon and two blanks.
        EXPECT_EQ(seen[0].text, "Name:  ");
        EXPECT_EQ(seen[0].proposed, QString::fromUtf8(c.proposed));
        EXPECT_EQ(seen[0].caption, window->title->text());
    }
}

TEST_F(DialogsTest, AskTextPresetsTheEntryWithTheProposal)
{
    QString preset;
    setDialogScript([&](QDialog* box, const DialogRequest&) {
        preset = qobject_cast<QInputDialog*>(box)->textValue();
        box->accept();
    });
    EXPECT_EQ(AskText('s', "Name", "Work"), "");
    EXPECT_EQ(preset, "Work");
}

TEST_F(DialogsTest, TheInputBoxIsWideEnoughForItsWholeTitle)
{
    // The title the box opens with, and the longer one the dressing may give it.
    const QString longTitle = QString::fromUtf8("笔记本(个人笔记与资料 版本 2026.21.03)");
    // Undressed, the box opens already carrying the long title from the main window; dressed, it
    // opens with the short title and is given the long one afterwards, so both ways of getting a
    // long title are measured.
    for (const bool dressed : {false, true}) {
        SCOPED_TRACE(dressed);
        window->title->setText(dressed ? QString::fromUtf8("笔记本") : longTitle);
        int width = 0;
        int needed = 0;
        setDialogScript([&](QDialog* box, const DialogRequest&) {
            if (dressed) {
                box->setWindowTitle(longTitle);
                dressInputBox(qobject_cast<QInputDialog*>(box), false, false);
                // Flushes the events the dressing and the retitling queued, so the width read
                // below is the width after any resize they cause.
                QCoreApplication::processEvents();
            }
            const QFontMetrics metrics(box->font());
            needed = metrics.horizontalAdvance(box->windowTitle()) + 4 * metrics.height(); // title, icon, buttons
            width = box->width();
            box->reject();
        });
        AskText('s', QString::fromUtf8("名称"), "");
        EXPECT_GE(width, needed);
    }
}

TEST_F(DialogsTest, InfoAndQuestionBoxesAreWideEnoughForTheirWholeTitle)
{
    window->title->setText(QString::fromUtf8("笔记本 V21.03"));
    QList<QPair<int, int>> widths; // the box's, and what its title needs
    setDialogScript([&](QDialog* box, const DialogRequest&) {
        const QFontMetrics metrics(box->font());
        widths.append({box->width(), metrics.horizontalAdvance(box->windowTitle()) + 4 * metrics.height()});
        box->reject();
    });
    ShowInfo(QString::fromUtf8("已保存"));
    AskYesNo(QString::fromUtf8("删除吗？"));
    ASSERT_EQ(widths.size(), 2);
    for (const auto& [width, needed] : widths)
        EXPECT_GE(width, needed);
}

TEST_F(DialogsTest, PostsTheDressingMessageForTheMode)
{
    // Rejecting each box at once lets the four modes run without user input; only the posted
    // messages are compared.
    setDialogScript([](QDialog* box, const DialogRequest&) { box->reject(); });
    AskText('s', "a", "");
    AskText('n', "a", "");
    AskText('m', "a", "");
    AskText('x', "a", "");
    // The dressing messages are posted, not sent, so they are only delivered here; mode 'x' adds
    // no pair, giving three pairs for four calls.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->dressMessages, (QList<QPair<int, int>>{{0, 0}, {0, 1}, {1, 0}}));
}

TEST_F(DialogsTest, DigitsOnlyBoxRefusesLettersAndMaskedBoxHidesTheEntry)
{
    QString typed;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    int maskCharacter = 0;
    setDialogScript([&](QDialog* box, const DialogRequest&) {
        auto* edit = box->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        // The preset "4" is cleared first, so the result depends only on what the keys produce.
        edit->clear();
        QTest::keyClicks(edit, "4a2b");
        typed = edit->text();
        echo = edit->echoMode();
        QStyleOptionFrame option;
        option.initFrom(edit);
        // Reads the mask character from the style the line edit actually uses, rather than
        // assuming the platform default.
        maskCharacter = edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option, edit);
        box->accept();
    });
    EXPECT_EQ(AskText('n', "Windows", "4"), "42");
    EXPECT_EQ(typed, "42");
    EXPECT_EQ(echo, QLineEdit::Normal);

    // The masked box keeps letters, so the same keystrokes come back whole.
    EXPECT_EQ(AskText('m', "Password", ""), "4a2b");
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(maskCharacter, '*');
}

TEST_F(DialogsTest, DressingGivesTheButtonsTheLanguageTextsAndKeepsTheBoxOnTop)
{
    // The language file is UTF-16 LE with a BOM and CRLF lines; its [CAP] section supplies the
    // button texts the dressing applies.
    ASSERT_TRUE(writeAll(paths().languageFile,
                         platform::toUtf16LeWithBom(QStringLiteral("[CAP]\r\nOk=好\r\nCancel=不\r\n"))));
    QStringList buttons;
    bool onTop = false;
    bool stillOpen = false;
    setDialogScript([&](QDialog* box, const DialogRequest&) {
        auto* input = qobject_cast<QInputDialog*>(box);
        // The last two arguments match the pair posted for mode 'n' in the dressing test, and here
        // the typed x is dropped, leaving 7 as the result.
        dressInputBox(input, false, true);
        stillOpen = input->isVisible();
        for (QPushButton* b : input->findChildren<QPushButton*>())
            buttons.append(b->text());
        // windowHandle can be null before the native window exists, so it is checked before its
        // flags are read.
        onTop = input->windowHandle() && input->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
        auto* edit = input->findChild<QLineEdit*>();
        edit->clear();
        QTest::keyClicks(edit, "x7");
        input->accept();
    });
    EXPECT_EQ(AskText('s', "n", ""), "7");
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(onTop);
    // Sorted so the comparison does not depend on the order of the buttons in the box.
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({QStringLiteral("不"), QStringLiteral("好")}));
}

// What a caller writes is what the box shows: markup stays text, and CR, LF and CR LF each break a line.
TEST_F(DialogsTest, InfoAndQuestionBoxesShowTheirTextAsPlainText)
{
    const struct {
        bool question;
        const char* text;
        const char* shown;
    } cases[] = {
        {false, "Cap:HTML <table> 用法\rID:123456789012345678\r\nXID:1\nSize:42",
         "Cap:HTML <table> 用法\nID:123456789012345678\nXID:1\nSize:42"},
        {true, "<u>草稿</u>\r已修改,保存吗?", "<u>草稿</u>\n已修改,保存吗?"},
        {false, "a &amp; b<br>c", "a &amp; b<br>c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Qt::TextFormat format = Qt::AutoText;
        QString shown;
        setDialogScript([&](QDialog* box, const DialogRequest&) {
            // The label that shows the message (the icon is a label too, without text).
            for (QLabel* label : box->findChildren<QLabel*>()) {
                if (!label->text().isEmpty() && label->isVisible()) {
                    format = label->textFormat();
                    shown = label->text();
                }
            }
            box->reject();
        });
        if (c.question)
            AskYesNo(QString::fromUtf8(c.text));
        else
            ShowInfo(QString::fromUtf8(c.text));
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
    }

    // The input box's prompt (a language text) the same way, followed by a colon and two blanks.
    Qt::TextFormat format = Qt::AutoText;
    QString prompt;
    setDialogScript([&](QDialog* box, const DialogRequest&) {
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->text().startsWith("<b>")) {
                format = label->textFormat();
                prompt = label->text();
            }
        box->reject();
    });
    AskText('s', QStringLiteral("<b>新名称</b>\r旧名\r\n第三行"), QString());
    EXPECT_EQ(format, Qt::PlainText);
    // The CR and CR LF breaks become line feeds before the colon and two blanks are added at the
    // very end.
    EXPECT_EQ(prompt, QStringLiteral("<b>新名称</b>\n旧名\n第三行:  "));
}
