/*
 * Sets the wait cursor only when a GUI application exists and records that, so the destructor
 * restores only what it set.
 */
#include "storage/gui/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace storage {

BusyCursor::BusyCursor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_set = true;
    }
}

BusyCursor::~BusyCursor()
{
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace storage
