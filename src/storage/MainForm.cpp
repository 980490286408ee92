/*
 * Holds the main window in a QPointer, so ZI2020Main gives nullptr after that window is destroyed.
 */
#include "storage/MainForm.h"

#include <QPointer>

namespace storage {

namespace {
QPointer<QObject> g_mainForm;
}

QObject* ZI2020Main() { return g_mainForm.data(); }

void setZI2020Main(QObject* window) { g_mainForm = window; }

} // namespace storage
