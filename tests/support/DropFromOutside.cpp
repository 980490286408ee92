/*
 * The pauses are 100 ms after enter and 200 ms after the move, and the events keep running during
 * them. Each event is sent straight to the widget with Qt::CopyAction and the left button held.
 */
#include "DropFromOutside.h"

#include <QApplication>
#include <QDropEvent>
#include <QTest>

namespace qytest {

void dropFromOutside(QWidget* target, QMimeData* data, const QPoint& at)
{
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QTest::qWait(100);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    QTest::qWait(200);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
}

} // namespace qytest
