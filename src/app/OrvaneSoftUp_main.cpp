// The updater and launcher. One instance per user logon; it shows nothing until a step needs its window,
// and it always ends with exit code 0.
#include "platform/browser/EngineStart.h"
#include "platform/core/FileHelpers.h"
#include "platform/desktop/ChineseDesktop.h"
#include "platform/ipc/NamedLock.h"
#include "updater/TOrvaneSoftUp.h"
#include "updater/UpdaterContext.h"
#include "updater/UpdaterController.h"

#include <QApplication>

int main(int argc, char** argv)
{
    platform::NamedLock instance(updater::kLockName);
    if (!instance.tryAcquire() && !instance.failed())
        return 0; // another updater runs: its arguments win, ours are dropped

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    platform::prepareBrowserEngine(); // the note-book it starts inherits the choice
    platform::setUpChineseDesktop();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    updater::UpdaterContext context;
    context.commandLine = updater::UpdaterCommandLine(app.arguments().mid(1));
    context.updaterDir = platform::programDir();

    TOrvaneSoftUp window(std::move(context));
    if (window.controller().ended())
        return 0;
    QObject::connect(&window, &TOrvaneSoftUp::ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    app.exec();
    return 0;
}
