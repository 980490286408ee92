/*
 * Processes pending events, grabs the widget's rendering and saves it as a PNG in a test-shots
 * folder beside the build's program folder.
 */
#include "WindowShot.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace qytest {

QString saveWindowShot(QWidget* window, const QString& name)
{
    if (!window)
        return {};
    QCoreApplication::processEvents();
    const QString dir = QString(QY_DEFAULT_BIN_DIR) + "/../test-shots";
    QDir().mkpath(dir);
    const QString file = QDir(dir).absoluteFilePath(name + ".png");
    return window->grab().save(file, "PNG") ? file : QString();
}

} // namespace qytest
