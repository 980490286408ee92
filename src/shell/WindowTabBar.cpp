/*
 * Draws and handles the tab bar of note windows in the title row, through callbacks that bind
 * installs on TabSet1. RebuildWindowTabs sets each MDI child's Tag to its list position + 1 and
 * adds a tab for it. windowOfTab then finds a tab's window only through that Tag, as set by the
 * latest rebuild. A mouse release activates a tab's window or closes it. Presses on the empty
 * strip are handed to the main frame, which drags the window or toggles it maximised.
 */
#include "shell/WindowTabBar.h"

#include "shell/ExceptionBox.h"
#include "shell/ImageList.h"
#include "shell/MainWindowFrame.h"
#include "shell/TZI2020Main.h"
#include "shell/TabSet.h"
#include "shell/WindowTabRules.h"
#include "ui_TZI2020Main.h"

#include "editor/TTXT1.h"
#include "platform/core/Component.h"
#include "search/MThread.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>

namespace shell {

WindowTabBar::WindowTabBar(TZI2020Main& window)
    : w(window)
{
}

void WindowTabBar::bind()
{
    TabSet* tabs = w.ui().TabSet1;
    // The 30-pixel height and the 20-pixel image width leave room for the icon drawn 5 pixels down
    // and the text started 20 pixels in, both in TabSet1DrawTab.
    tabs->setTabHeight(30);
    tabs->setImageWidth(20); // the note's icon before its title
    tabs->onDrawTab = [this](TabSet* t, QPainter& p, const QRect& r, int i, bool s) { TabSet1DrawTab(t, p, r, i, s); };
    tabs->onMeasureTab = [this](TabSet* t, int i, int& width) { TabSet1MeasureTab(t, i, width); };
    tabs->onMouseUp = [this](TabSet*, Qt::MouseButton b, Qt::KeyboardModifiers, const QPoint& p) {
        guarded([&] { TabSet1MouseUp(b, p); });
    };
    tabs->onMouseDown = [this](TabSet*, Qt::MouseButton b, Qt::KeyboardModifiers, const QPoint& p, bool dbl) {
        TabSet1MouseDown(b, p, dbl);
    };
}

void WindowTabBar::RebuildWindowTabs()
{
    TabSet* tabs = w.ui().TabSet1;
    tabs->clearTabs();
    int selected = -1;
    QMdiSubWindow* active = w.ActiveMDIChild();
    const QList<QMdiSubWindow*> children = w.MDIChildren();
    for (int i = 0; i < children.size(); ++i) {
        QMdiSubWindow* child = children[i];
        platform::setTag(child, i + 1);
        tabs->appendTab(child->windowTitle());
        // Only a note window that is also active is selected; when the active child is not a
        // TTXT1, setTabIndex gets -1 and no tab is selected.
        if (qobject_cast<TTXT1*>(child) && child == active)
            selected = i;
    }
    tabs->setTabIndex(selected);
}

QMdiSubWindow* WindowTabBar::windowOfTab(int index) const
{
    for (QMdiSubWindow* child : w.MDIChildren()) {
        if (platform::tag(child) == index + 1)
            return child;
    }
    return nullptr;
}

int WindowTabBar::tabIcon(int index) const
{
    const auto* note = qobject_cast<const TTXT1*>(windowOfTab(index));
    // A window that is not a note, or a tab with no window, gets the default note icon.
    return note ? tabIconIndex(true, note->LX, note->ImgIn) : tabIconIndex(false, 0, 0);
}

void WindowTabBar::TabSet1DrawTab(TabSet* tabs, QPainter& painter, const QRect& r, int index, bool)
{
    const QFontMetrics fm(tabs->font());
    // The baseline puts the top of the text 7 pixels below the top of the tab.
    const int baseline = r.top() + 7 + fm.ascent();
    painter.drawText(QPoint(r.left() + 20, baseline), tabs->tabText(index));
    // The X close mark is drawn flush with the tab's right edge, the side where inTabCloseArea
    // looks for clicks.
    painter.drawText(QPoint(r.right() - fm.horizontalAdvance(QStringLiteral("X")), baseline), QStringLiteral("X"));
    painter.drawPixmap(r.left() + 1, r.top() + 5, w.ImageList1->pixmap(tabIcon(index)));
}

void WindowTabBar::TabSet1MeasureTab(TabSet* tabs, int, int& width)
{
    // Two X widths are added to the measured width to make room for the close mark.
    width += 2 * tabs->fontMetrics().horizontalAdvance(QStringLiteral("X"));
}

void WindowTabBar::TabSet1MouseUp(Qt::MouseButton button, const QPoint& point)
{
    if (button != Qt::LeftButton)
        return;
    TabSet* tabs = w.ui().TabSet1;
    const int index = tabs->tabAtPoint(point);
    if (index < 0)
        return;
    if (inTabCloseArea(point.x(), tabs->tabRect(index).right())) {
        if (QMdiSubWindow* child = windowOfTab(index))
            child->close(); // its close handler may ask whether to save
        // The search thread is started after the close unless the main window itself is closing.
        if (!w.closing())
            search::StartMThread();
        return;
    }
    QMdiSubWindow* child = windowOfTab(index);
    if (!child || child == w.ActiveMDIChild())
        return;
    if (tabs->tabIndex() != index)
        tabs->setTabIndex(index);
    w.mdiArea()->setActiveSubWindow(child); // the window moves to the front of the child list
}

void WindowTabBar::TabSet1MouseDown(Qt::MouseButton button, const QPoint& point, bool doubleClick)
{
    // Only a left press on the empty strip, outside every tab, goes on; presses on a tab are
    // handled when the button is released.
    if (button != Qt::LeftButton || w.ui().TabSet1->tabAtPoint(point) >= 0)
        return;
    if (doubleClick) {
        w.frame().SpeedButtonMaxClick();
        return;
    }
    // The press is rebuilt with the point in TabSet1's own coordinates and in global coordinates,
    // so the frame's drag handler receives it as if its top panel had been pressed.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), w.ui().TabSet1->mapToGlobal(QPointF(point)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    w.frame().PanelTopTMouseDown(&press);
}

} // namespace shell
