/*
 * Shows an error message box, or passes the message to a replaceable handler. The handler lives in
 * a function-local static, so it exists from its first use, and an empty handler means the real
 * box is shown.
 */
#include "shell/ExceptionBox.h"

#include "platform/desktop/MessageBox.h"
#include "storage/gui/ApplyLanguage.h"

#include <QApplication>

#include <stdexcept>

namespace shell {

namespace {
std::function<void(const QString&)>& handler()
{
    static std::function<void(const QString&)> h;
    return h;
}
} // namespace

void setExceptionBoxHandler(std::function<void(const QString&)> h)
{
    handler() = std::move(h);
}

void showExceptionBox(const QString& message)
{
    if (handler()) {
        handler()(message);
        return;
    }
    // When the language title is empty, the box falls back to the application name.
    const QString title = storage::applicationTitle();
    platform::MessageBox box(QMessageBox::Critical, title.isEmpty() ? QApplication::applicationName() : title,
                             message, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

QString currentExceptionMessage()
{
    try {
        // Rethrowing the exception in flight is the only way to learn its kind here; it works only
        // inside a catch block.
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

} // namespace shell
