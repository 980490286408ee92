/*
 * Routes every updater message to one sink, checked in order: a hook set by tests, then a log file
 * named by an environment variable, then a warning when dialogs are turned off or the platform is
 * offscreen, and otherwise a modal critical message box.
 */
#include "ErrorBox.h"

#include "platform/desktop/MessageBox.h"

#include <QFile>
#include <QGuiApplication>

namespace updater {

namespace {

ErrorBoxHook& hook()
{
    // A function-local static is created on first use, so a hook can be set before any other
    // global is ready.
    static ErrorBoxHook h;
    return h;
}

} // namespace

void setErrorBoxHook(ErrorBoxHook h) { hook() = std::move(h); }

void showErrorBox(QWidget* owner, const QString& title, const QString& message)
{
    if (hook()) {
        hook()(title, message);
        return;
    }
    const QString log = qEnvironmentVariable("ORVANESOFTUP_MESSAGE_LOG");
    if (!log.isEmpty()) {
        QFile f(log);
        // If the log file cannot be opened the message is dropped, and still no dialog is shown.
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write((title + u'\t' + message).toUtf8() + '\n');
        return;
    }
    if (qEnvironmentVariableIsSet("QUILLORY_NO_DIALOGS") || QGuiApplication::platformName() == u"offscreen") {
        qWarning("%s: %s", qPrintable(title), qPrintable(message));
        return;
    }
    platform::MessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok, owner);
    box.exec();
}

} // namespace updater
