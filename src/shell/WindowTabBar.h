#pragma once
// The tab bar of note windows in the title row (TabSet1): one tab per note window in the order of the
// main window's child list, each window's Tag its tab index + 1; a click activates a window, a click on
// a tab's close mark closes it, the empty strip drags the window and toggles maximised on a double click.
#include <QObject>
#include <QPoint>
#include <QRect>

class QMdiSubWindow;
class QPainter;
class TZI2020Main;

namespace shell {

class TabSet;

class WindowTabBar : public QObject {
    Q_OBJECT
public:
    explicit WindowTabBar(TZI2020Main& window);

    void bind();

    void RebuildWindowTabs();
    void TabSet1DrawTab(TabSet* tabs, QPainter& painter, const QRect& rect, int index, bool selected);
    void TabSet1MeasureTab(TabSet* tabs, int index, int& width);
    void TabSet1MouseUp(Qt::MouseButton button, const QPoint& point);
    void TabSet1MouseDown(Qt::MouseButton button, const QPoint& point, bool doubleClick);

    // The first note window whose Tag is tab index + 1, in child-list order; nullptr when none.
    QMdiSubWindow* windowOfTab(int index) const;
    // The icon index of a tab.
    int tabIcon(int index) const;

private:
    TZI2020Main& w;
};

} // namespace shell
