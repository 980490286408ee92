/*
 * Extends QTabBar with its own "no tab selected" flag, m_none, kept alongside Qt's current index,
 * so tabIndex() can report -1 while QTabBar still holds a current tab. Tabs are painted in this
 * class's own colours. Measuring, drawing and mouse handling go out to optional std::function
 * hooks. clearTabs() and appendTab() block signals and set m_silent, so building the strip neither
 * emits currentChanged nor lets tabInserted clear the no-selection state.
 */
#include "shell/TabSet.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QSignalBlocker>
#include <QToolButton>

namespace shell {

TabSet::TabSet(QWidget* parent)
    : QTabBar(parent)
{
    setDrawBase(false);
    setExpanding(false);
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideNone);
    setDocumentMode(true);
    // These palette colours are only defaults until the colour setters replace them.
    m_selected = palette().color(QPalette::Base);
    m_unselected = palette().color(QPalette::Button);
    m_background = palette().color(QPalette::Button);
    // Any real change of the current tab, whether clicked or set from code, ends the no-selection
    // state.
    connect(this, &QTabBar::currentChanged, this, [this](int) { m_none = false; });
    // The scroll arrows are dressed now and again whenever setBackgroundColor changes the strip
    // colour.
    dressScrollButtons();
}

// The arrows that scroll the tabs which do not fit stand on a face of the strip's colour over the tabs
// beneath; without one they are lost among the tabs' texts.
void TabSet::dressScrollButtons()
{
    for (QToolButton* button : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        QPalette colours = button->palette();
        colours.setColor(button->backgroundRole(), m_background);
        button->setPalette(colours);
        button->setAutoFillBackground(true);
    }
}

int TabSet::tabIndex() const
{
    return m_none ? -1 : currentIndex();
}

void TabSet::setTabIndex(int index)
{
    // An out-of-range index only raises the flag and repaints. No signal is sent, and QTabBar's
    // own current index is left as it was.
    if (index < 0 || index >= count()) {
        if (!m_none) {
            m_none = true;
            update();
        }
        return;
    }
    // QTabBar would not signal an unchanged index, so leaving the none state emits by hand. For
    // example, with tab 1 current but hidden, setTabIndex(1) emits currentChanged(1), and a second
    // call emits nothing.
    if (index == currentIndex()) {
        if (m_none) {
            m_none = false;
            update();
            emit currentChanged(index);
        }
        return;
    }
    // A different index makes QTabBar emit currentChanged, and the constructor's lambda then
    // clears m_none.
    setCurrentIndex(index);
}

void TabSet::clearTabs()
{
    // The blocker keeps each removal from emitting currentChanged while tabs go from last to
    // first.
    const QSignalBlocker block(this);
    m_silent = true;
    while (count() > 0)
        removeTab(count() - 1);
    m_silent = false;
    m_none = true;
    update();
}

int TabSet::appendTab(const QString& text)
{
    // Adding to an empty bar makes the new tab QTabBar's current one. m_silent stops tabInserted
    // from clearing the flag, and wasNone is restored, so appending to an empty set still leaves
    // tabIndex() at -1.
    const bool wasNone = m_none;
    int at;
    {
        const QSignalBlocker block(this);
        m_silent = true;
        at = addTab(text);
        m_silent = false;
    }
    m_none = wasNone;
    update();
    return at;
}

void TabSet::setSelectedColor(const QColor& color)
{
    m_selected = color;
    update();
}

void TabSet::setUnselectedColor(const QColor& color)
{
    m_unselected = color;
    update();
}

void TabSet::setBackgroundColor(const QColor& color)
{
    m_background = color;
    dressScrollButtons();
    update();
}

void TabSet::setTabHeight(int height)
{
    m_tabHeight = height;
    updateGeometry();
    update();
}

QSize TabSet::tabSizeHint(int index) const
{
    // Width is the text advance plus an 8-pixel margin plus picture room. For example, 40-pixel
    // text with a 16-pixel image gives 64 before the measure hook may change it. Height is always
    // m_tabHeight.
    int width = fontMetrics().horizontalAdvance(tabText(index)) + 8 + m_imageWidth;
    if (onMeasureTab)
        onMeasureTab(const_cast<TabSet*>(this), index, width);
    return {width, m_tabHeight};
}

QSize TabSet::minimumTabSizeHint(int index) const
{
    // The minimum equals the preferred size, so tabs are never squeezed. With eliding off, any
    // overflow goes to the scroll arrows.
    return tabSizeHint(index);
}

void TabSet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    // tabIndex() is used rather than currentIndex(), so no tab looks selected while the flag is
    // up.
    const int selected = tabIndex();
    p.setFont(font());
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        // Tabs scrolled out of view are skipped.
        if (!r.intersects(rect()))
            continue;
        const bool isSelected = i == selected;
        // A soft top: the upper corners rounded a little, the selected tab one pixel taller.
        QRect shape = r.adjusted(0, isSelected ? 0 : 2, -1, 0);
        p.setPen(m_background.darker(140));
        p.setBrush(isSelected ? m_selected : m_unselected);
        p.drawRoundedRect(shape, 2, 2);
        p.setPen(palette().color(QPalette::WindowText));
        // The hook replaces the default centred text and receives the full tab rectangle, not the
        // rounded shape.
        if (onDrawTab)
            onDrawTab(this, p, r, i, isSelected);
        else
            p.drawText(r, Qt::AlignCenter, tabText(i));
    }
}

int TabSet::tabAtPoint(const QPoint& point) const
{
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        // The vertical test counts m_tabHeight down from the tab's top, and the right edge is
        // inclusive.
        if (point.x() >= r.left() && point.x() <= r.right() && point.y() >= r.top()
            && point.y() < r.top() + m_tabHeight)
            return i;
    }
    return -1;
}

void TabSet::mousePressEvent(QMouseEvent* event)
{
    // Only left presses on a tab reach QTabBar, so other buttons or a press on empty strip never
    // change the current tab. The hook still sees every press.
    if (event->button() == Qt::LeftButton && tabAtPoint(event->position().toPoint()) >= 0)
        QTabBar::mousePressEvent(event);
    if (onMouseDown)
        onMouseDown(this, event->button(), event->modifiers(), event->position().toPoint(), false);
}

void TabSet::mouseReleaseEvent(QMouseEvent* event)
{
    QTabBar::mouseReleaseEvent(event);
    if (onMouseUp)
        onMouseUp(this, event->button(), event->modifiers(), event->position().toPoint());
}

void TabSet::mouseDoubleClickEvent(QMouseEvent* event)
{
    // With a hook set, a double click goes only to the hook, and QTabBar's own handling is
    // skipped.
    if (onMouseDown)
        onMouseDown(this, event->button(), event->modifiers(), event->position().toPoint(), true);
    else
        QTabBar::mouseDoubleClickEvent(event);
}

void TabSet::tabInserted(int index)
{
    QTabBar::tabInserted(index);
    // QTabBar makes a first tab inserted from an empty bar current, so clearing the flag lets
    // tabIndex() report 0 to match. Silent inserts keep the flag.
    if (!m_silent && count() == 1)
        m_none = false;
}

void TabSet::tabRemoved(int index)
{
    QTabBar::tabRemoved(index);
    // Removing the last tab always returns the strip to no selection.
    if (count() == 0)
        m_none = true;
}

} // namespace shell
