/*
 * Turns a menu's actions into one grid of buttons placed column by column, and puts that grid back
 * into the menu as its single widget action. The grid's buttons are the private class below, so a
 * click behaves like choosing a menu item.
 */
#include "platform/desktop/MenuColumns.h"

#include <QApplication>
#include <QGridLayout>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

namespace platform {

namespace {

class GridItem : public QToolButton {
public:
    GridItem(QAction* action, QWidget* parent)
        : QToolButton(parent)
    {
        setDefaultAction(action);
        setAutoRaise(true);
        setToolButtonStyle(action->text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // A click runs the default action here: the menus go first.
    void nextCheckState() override
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QToolButton::nextCheckState();
    }
};

} // namespace

void breakMenuIntoColumns(QMenu& menu, int rows)
{
    const QList<QAction*> items = menu.actions();
    // Nothing changes when every item already fits in one column.
    if (rows <= 0 || items.size() <= rows)
        return;
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Items fill each column top to bottom: with rows = 3, item 4 lands at row 1, column 1.
    for (qsizetype i = 0; i < items.size(); ++i) {
        menu.removeAction(items[i]);
        layout->addWidget(new GridItem(items[i], grid), int(i % rows), int(i / rows));
    }
    auto* columns = new QWidgetAction(&menu);
    columns->setDefaultWidget(grid);
    menu.addAction(columns);
}

} // namespace platform
