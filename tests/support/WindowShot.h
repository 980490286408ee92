#pragma once
// Saves what a window shows as a PNG under the test output folder, so the GUI can be looked at.
#include <QString>
class QWidget;

namespace qytest {
// Returns the file written ("<build>/test-shots/<name>.png"), empty on failure.
QString saveWindowShot(QWidget* window, const QString& name);
}
