#pragma once
// The class library's tab set on a QTabBar: tabs painted in a selected and an unselected colour on a
// background colour, an owner-draw and a measure event, and a tab index that may be -1 (no tab selected).
// Setting the index from code reports the change like a user's click does (currentChanged); setting the
// index it already has reports nothing. Tabs that do not fit scroll with two arrows at the strip's end.
#include <QColor>
#include <QTabBar>

#include <functional>

class QPainter;

namespace shell {

class TabSet : public QTabBar {
    Q_OBJECT
    Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex)
public:
    explicit TabSet(QWidget* parent = nullptr);

    // -1 when no tab is selected.
    int tabIndex() const;
    // -1 (or an index out of range) selects no tab.
    void setTabIndex(int index);
    // Clears every tab without reporting a change; the index becomes -1.
    void clearTabs();
    // Appends a tab without reporting a change (the index stays as it was).
    int appendTab(const QString& text);

    void setSelectedColor(const QColor& color);
    void setUnselectedColor(const QColor& color);
    void setBackgroundColor(const QColor& color);
    QColor selectedColor() const { return m_selected; }
    QColor unselectedColor() const { return m_unselected; }
    QColor backgroundColor() const { return m_background; }

    void setTabHeight(int height);
    int tabHeight() const { return m_tabHeight; }
    // Room for a tab's picture (the tab set's images): part of the width a tab is proposed.
    void setImageWidth(int width) { m_imageWidth = width; updateGeometry(); }

    // Owner draw: the tab's shape is painted already; the handler adds its contents.
    std::function<void(TabSet*, QPainter&, const QRect&, int index, bool selected)> onDrawTab;
    // Measure: the proposed width comes in and may be changed.
    std::function<void(TabSet*, int index, int& width)> onMeasureTab;
    // Mouse events in the strip's client coordinates; a double click comes with doubleClick = true.
    std::function<void(TabSet*, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&, bool doubleClick)> onMouseDown;
    std::function<void(TabSet*, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&)> onMouseUp;

    // The tab under a point (the tab height counted), -1 for none.
    int tabAtPoint(const QPoint& point) const;

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    void dressScrollButtons();

    bool m_none = true;
    bool m_silent = false;
    QColor m_selected;
    QColor m_unselected;
    QColor m_background;
    int m_tabHeight = 21;
    int m_imageWidth = 0;
};

} // namespace shell
