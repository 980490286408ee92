// The program's message boxes show the caller's text as written, whatever it holds.
#include "platform/desktop/ComboBox.h"
#include "platform/desktop/MessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(MessageBox, ShowsMarkupAsTextAndEveryKindOfLineBreak)
{
    platform::MessageBox box(QMessageBox::Critical, QStringLiteral("标题"),
                             QStringLiteral("<b>HTML <table> 用法</b>\r第二行\r\n第三行\n第四行"), QMessageBox::Ok);
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    int lines = 0;
    // The timer uses the box as its context and fires once exec() runs its event loop. It reads
    // the labels and then accepts, so exec() returns.
    QTimer::singleShot(0, &box, [&] {
        for (QLabel* label : box.findChildren<QLabel*>()) {
            // The visible label with text is the message; if several match, the last one is kept.
            if (label->isVisible() && !label->text().isEmpty()) {
                shown = label->text();
                format = label->textFormat();
                // The line count is estimated from the label's height over its line spacing. The
                // text holds \r, \r\n and \n breaks, so four lines are expected.
                lines = label->height() / label->fontMetrics().lineSpacing();
            }
        }
        box.accept();
    });
    box.exec();
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, QStringLiteral("<b>HTML <table> 用法</b>\n第二行\n第三行\n第四行"));
    EXPECT_GE(lines, 4);
}

TEST(ComboBox, EnterKeepsTheListAsItWas)
{
    platform::ComboBox box;
    box.setEditable(true);
    box.addItems({QStringLiteral("甲"), QStringLiteral("乙")});
    box.show();
    box.lineEdit()->clear();
    QTest::keyClicks(box.lineEdit(), "typed");
    QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    // Enter must not insert the typed text as a new item, yet the edit keeps showing it.
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.findText(QStringLiteral("typed")), -1);
    EXPECT_EQ(box.currentText(), QStringLiteral("typed"));
}

} // namespace
