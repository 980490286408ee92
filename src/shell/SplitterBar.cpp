/*
 * The drag state lives between press and release. The press records the cursor's global x and the
 * panel's width, each move sets the panel to that width plus the cursor's travel, clamped, and
 * only the release emits moved.
 */
#include "shell/SplitterBar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace shell {

SplitterBar::SplitterBar(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::SplitHCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SplitterBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_control)
        return;
    m_dragging = true;
    m_startX = int(event->globalPosition().x());
    m_startWidth = m_control->width();
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !m_control)
        return;
    int width = m_startWidth + int(event->globalPosition().x()) - m_startX;
    const QWidget* frame = parentWidget();
    // Example: a frame of 800, the panel at x 0, a bar 4 wide and a reserve of 30 give at most 766
    // pixels; without a parent the width has no upper cap, and the minimum wins over the room.
    const int room = frame ? frame->width() - m_control->x() - this->width() - m_reserve : width;
    width = std::max(m_minSize, std::min(width, room));
    m_control->setFixedWidth(width);
}

void SplitterBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    emit moved();
}

void SplitterBar::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), palette().color(QPalette::Window));
}

} // namespace shell
