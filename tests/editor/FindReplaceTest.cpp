// The replace dialog and its engine on a real note page.
#include "EditorTestWindow.h"

#include "editor/FindInNote.h"
#include "editor/TQY_WebFindForm.h"
#include "editor/TTXT1.h"
#include "platform/browser/NoteBrowser.h"
#include "storage/SettingValue.h"
#include "support/WindowShot.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using edtest::EditorTestWindow;

const QString kA = QStringLiteral("100000000000000001");

QString bodyText(TTXT1* w) { return edtest::script(w, "return document.body.innerText;").toString(); }

class FindReplaceTest : public ::testing::Test {
protected:
    TTXT1* open(const QByteArray& body) { return main.openNote("A", kA, "<html><body>" + body + "</body></html>"); }
    TQY_WebFindForm* dialog()
    {
        main.part<QAction>("WB_Replace")->trigger();
        QList<TQY_WebFindForm*> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TQY_WebFindForm*>(w); f && f->isVisible())
                open.append(f);
        return open.isEmpty() ? nullptr : open.last();
    }
    void press(TQY_WebFindForm* f, const QString& find, const QString& replace, bool all)
    {
        f->ComboBoxFind->setEditText(find);
        f->ComboBoxTiHuan->setEditText(replace);
        (all ? f->SpeedButtonTiHuanALL : f->SpeedButtonTiHuan)->click();
    }
    EditorTestWindow main;
};

TEST_F(FindReplaceTest, EngineReplacesFirstOrEveryOccurrenceIgnoringCase)
{
    TTXT1* w = open("<p>ABC abc xabcx</p>");
    EXPECT_EQ(editor::FindInNote(w->Browser, 1, "abc", "-"), "T");
    EXPECT_EQ(bodyText(w), "- abc xabcx");
    EXPECT_EQ(editor::FindInNote(w->Browser, 1, "abc", "-"), "T");
    EXPECT_EQ(bodyText(w), "- - xabcx");
    EXPECT_EQ(editor::FindInNote(w->Browser, 2, "abc", "-"), "T");
    EXPECT_EQ(bodyText(w), "- - x-x");
    EXPECT_EQ(editor::FindInNote(w->Browser, 2, "abc", "-"), "");
    EXPECT_EQ(editor::FindInNote(w->Browser, 2, "", "-"), "");
}

TEST_F(FindReplaceTest, ReplaceAllNeverSearchesWhatItInserted)
{
    TTXT1* w = open("<p>a b a</p>");
    EXPECT_EQ(editor::FindInNote(w->Browser, 2, "a", "aa"), "T");
    EXPECT_EQ(bodyText(w), "aa b aa");
    EXPECT_EQ(editor::FindInNote(w->Browser, 2, "b ", ""), "T");
    EXPECT_EQ(bodyText(w), "aa aa");
}

TEST_F(FindReplaceTest, TheReplacementIsHtml)
{
    TTXT1* w = open("<p>one word</p>");
    EXPECT_EQ(editor::FindInNote(w->Browser, 2, "word", "<b>w</b>&amp;"), "T");
    EXPECT_TRUE(edtest::pageOf(w).contains("<b>w</b>&amp;")) << edtest::pageOf(w).toStdString();
}

TEST_F(FindReplaceTest, DialogStartsWithTheSelectionAndHistories)
{
    storage::SettingValue('w', "ComboBoxFind", "older", "");
    TTXT1* w = open("<p>find me please</p>");
    edtest::selectText(w, "me");
    TQY_WebFindForm* f = dialog();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->InitialFindText, "me");
    EXPECT_EQ(f->ComboBoxFind->currentText(), "me");
    EXPECT_EQ(f->ComboBoxFind->count(), 1);
    EXPECT_EQ(f->ComboBoxFind->itemText(0), "older");
    EXPECT_EQ(f->ComboBoxTiHuan->currentText(), "");
    EXPECT_EQ(f->size(), QSize(461, 146));
    EXPECT_EQ(f->SpeedButtonTiHuan->text(), storage::languageText("BUTTON", "SpeedButtonTiHuan->C"));
    qytest::saveWindowShot(f, "editor-replace-dialog");

    press(f, "me", "you", false);
    EXPECT_EQ(bodyText(w), "find you please");
    EXPECT_TRUE(w->IsModified);
    EXPECT_EQ(storage::SettingValue('L', "ComboBoxFind", "", ""), "me\r\nolder\r\n");
    EXPECT_EQ(storage::SettingValue('L', "ComboBoxTiHuan", "", ""), "you\r\n");
    f->close();
}

TEST_F(FindReplaceTest, PressesChangeNothingWithoutAnEditableNoteButStillRememberTheTexts)
{
    TTXT1* w = open("<p>abc</p>");
    TQY_WebFindForm* f = dialog();
    ASSERT_NE(f, nullptr);
    main.part<QAction>("WBOlRed")->trigger(); // made read-only while the dialog stands open
    press(f, "abc", "x", true);
    EXPECT_EQ(bodyText(w), "abc");
    EXPECT_FALSE(w->IsModified);
    main.part<QAction>("WBOlRed")->trigger();

    press(f, "", "x", true); // empty find text: nothing
    EXPECT_EQ(bodyText(w), "abc");
    EXPECT_FALSE(w->IsModified);

    delete w;
    press(f, "gone", "y", false);
    EXPECT_EQ(storage::SettingValue('L', "ComboBoxFind", "", ""), "gone\r\nabc\r\n");
    f->close();
}

TEST_F(FindReplaceTest, NoDialogOpensForAReadOnlyNote)
{
    open("<p>abc</p>");
    main.part<QAction>("WBOlRed")->trigger();
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(FindReplaceTest, AClosedDialogIsFreedAndADoubleClickOnItsTitleClosesIt)
{
    open("<p>abc</p>");
    QPointer<TQY_WebFindForm> f = dialog();
    ASSERT_FALSE(f.isNull());
    QTest::mouseDClick(f->Panel1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
    QPointer<TQY_WebFindForm> g = dialog();
    g->SpeedButtonClose1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(g.isNull());
}

} // namespace
