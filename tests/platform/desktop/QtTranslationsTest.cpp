// Qt's own texts come in simplified Chinese whatever the machine's locale.
#include "platform/desktop/QtTranslations.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QWebEnginePage>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// A text counts as Chinese if any one character lies in U+4E00..U+9FFF. A caption that also
// carries Latin letters or a shortcut marker therefore still counts.
bool hasChinese(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

// findChildren searches at any depth by default, so the labels and buttons of nested panels are
// included. Labels come first, then buttons, and empty texts are kept for the caller to filter
// out.
QStringList labelTexts(const QWidget& w)
{
    QStringList texts;
    for (const QLabel* l : w.findChildren<QLabel*>())
        texts << l->text();
    for (const QAbstractButton* b : w.findChildren<QAbstractButton*>())
        texts << b->text();
    return texts;
}

class QtTranslations : public ::testing::Test {
protected:
    // Runs once for the whole suite. An English default locale means Chinese captions can only
    // come from the installed translations, not from the machine. The install call must return an
    // empty list.
    static void SetUpTestSuite()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(platform::installQtChineseTranslations(*QCoreApplication::instance()), QStringList{});
    }
};

// contains rather than equality leaves room for extra characters around the caption, such as a
// shortcut marker.
TEST_F(QtTranslations, StandardButtonsOfMessageBoxesAreChinese)
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    struct Case {
        QMessageBox::StandardButton button;
        const char* text;
    } cases[] = {
        {QMessageBox::Yes, "是"},
        {QMessageBox::No, "否"},
        {QMessageBox::Ok, "确定"},
        {QMessageBox::Cancel, "取消"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(box.button(c.button)->text().contains(QString::fromUtf8(c.text))) << box.button(c.button)->text().toStdString();
}

// For each dialog or menu, captions with Chinese must outnumber captions that look English. A text
// looks English when it has no Chinese and at least three letters A-Z in a row. For example, 12
// Chinese captions against 4 English names pass, while 3 against 3 fail.
TEST_F(QtTranslations, QtsOwnDialogsAndTheBrowserMenusAreChinese)
{
    // The printer and the page live outside the cases because the print-dialog and browser-menu
    // lambdas capture them by reference, and they must outlive every call.
    QPrinter printer;
    QWebEnginePage page;
    struct Case {
        const char* what;
        std::function<QStringList()> texts;
    } cases[] = {
        {"open-file dialog",
         [] {
             QFileDialog d;
             // The Qt-drawn dialog, not the platform one, so that its labels and buttons exist as
             // child widgets that can be read.
             d.setOption(QFileDialog::DontUseNativeDialog);
             d.setAcceptMode(QFileDialog::AcceptOpen);
             return labelTexts(d);
         }},
        {"colour dialog",
         [] {
             QColorDialog d;
             d.setOption(QColorDialog::DontUseNativeDialog);
             return labelTexts(d);
         }},
        {"font dialog",
         [] {
             QFontDialog d;
             d.setOption(QFontDialog::DontUseNativeDialog);
             return labelTexts(d);
         }},
        {"print dialog",
         [&] {
             QPrintDialog d(&printer);
             return labelTexts(d) << d.windowTitle();
         }},
        {"browser menu",
         [&] {
             return QStringList{page.action(QWebEnginePage::Copy)->text(), page.action(QWebEnginePage::Paste)->text(),
                                page.action(QWebEnginePage::SelectAll)->text()};
         }},
    };
    for (const Case& c : cases) {
        const QStringList texts = c.texts();
        // Stops the case with its name when nothing was read, instead of leaving only a bare count
        // failure.
        ASSERT_FALSE(texts.isEmpty()) << c.what;
        QStringList english;
        for (const QString& t : texts)
            if (!t.isEmpty() && !hasChinese(t) && t.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}"))))
                english << t;
        // Names of paper sizes, fonts and the like stay as they are; the captions are translated.
        EXPECT_GT(std::count_if(texts.begin(), texts.end(), hasChinese), english.size())
            << c.what << ": " << english.join(" | ").toStdString();
    }
}

} // namespace
