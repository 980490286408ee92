// Enter in an editable combo box of the main window (the search page's query box, the page set-up's size
// boxes) leaves its list as it was: only the program's history code adds to a list.
#include "ShellFixture.h"

#include "shell/MainWindowUi.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace shtest;

namespace {

class ComboBoxes : public ShellFixture {};

QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

TEST_F(ComboBoxes, EnterInAnEditableBoxLeavesItsListAsItWas)
{
    TZI2020Main& w = open();
    Ui::TZI2020Main& ui = w.ui();
    w.show();
    idle();
    ui.ComboBoxSStr->addItems({QStringLiteral("蜻蜓"), QStringLiteral("笔记")});
    QList<QComboBox*> editable;
    for (QComboBox* box : w.findChildren<QComboBox*>())
        if (box->isEditable())
            editable.append(box);
    ASSERT_TRUE(editable.contains(ui.ComboBoxSStr));
    ASSERT_GE(editable.size(), 6); // the query box and the page set-up's five
    for (QComboBox* box : editable) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->window()->activateWindow();
        box->setFocus();
        const QStringList before = itemsOf(box);
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), "never searched 17");
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QTest::keyClick(box->lineEdit(), Qt::Key_Enter);
        idle();
        EXPECT_EQ(itemsOf(box), before);
        EXPECT_EQ(box->insertPolicy(), QComboBox::NoInsert);
    }
}

} // namespace
