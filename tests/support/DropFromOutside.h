#pragma once
// Drags data over a widget as another program's drag would and drops it at the point: enter, a move, then
// the drop, with time between them for the widget (a browser's input) to take each in.
#include <QPoint>

class QMimeData;
class QWidget;

namespace qytest {
void dropFromOutside(QWidget* target, QMimeData* data, const QPoint& at);
}
