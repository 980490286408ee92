#include "shell/Entry.h"

#include "shell/ExceptionBox.h"
#include "shell/NoteBookApplication.h"
#include "shell/Shutdown.h"
#include "shell/TZI2020Main.h"

#include "editor/BrowserRendering.h"
#include "platform/browser/EngineStart.h"
#include "platform/core/LaunchTimeCode.h"
#include "platform/ipc/NamedLock.h"
#include "platform/ipc/WindowRegistry.h"

#include <QDir>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace shell {

namespace {

// The data folders are shipped with the program; a program folder without them (a bare copy of the
// programs) gets them empty, so that settings, libraries and notes can be stored. Nothing that exists
// is touched.
void ensureDataFolders(const QString& programDir)
{
    for (const char* folder : {"QYSystem/KuData/BuData", "QYSystem/Language", "QYSystem/Skinlist/User",
                               "QYSystem/Skinlist/XCList", "QYSystem/WallList", "QYSystem/Smiley"})
        QDir(programDir).mkpath(QLatin1String(folder));
}

} // namespace

bool browserEngineCanStart()
{
    const QString problem = platform::browserEngineProblem();
    if (problem.isEmpty())
        return true;
    std::fputs((problem + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    showExceptionBox(problem);
    return false;
}

bool launchCodeAccepted(int argc, char** argv, const QString& code)
{
    const QString given = argc > 1 && argv[1] ? QString::fromLocal8Bit(argv[1]) : QString();
    return given == code;
}

int runNoteBook(int argc, char** argv)
{
    // The code is checked before anything else is touched.
    if (!launchCodeAccepted(argc, argv, platform::LaunchTimeCode()))
        return 0;
    // Held until the process ends; a lock that cannot be made at all lets the program run alone.
    static platform::NamedLock instance(QStringLiteral("QuilloryAMAM2020E"));
    if (!instance.tryAcquire() && !instance.failed())
        return 0;

    platform::prepareBrowserEngine();
    NoteBookApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    editor::chooseBrowserRendering();
    if (!browserEngineCanStart())
        return 0;
    ensureDataFolders(QCoreApplication::applicationDirPath());
    std::unique_ptr<TZI2020Main> window;
    try {
        window = std::make_unique<TZI2020Main>();
    } catch (...) {
        showExceptionBox(currentExceptionMessage());
        return 0;
    }
    QObject::connect(&window->shutdown(), &Shutdown::closed, &app, [] { QCoreApplication::exit(0); });

    // The updater finds the window by its class name; it handles no copy data and answers 0.
    platform::WindowEndpoint endpoint(QStringLiteral("TZI2020Main"));
    QPointer<TZI2020Main> target(window.get());
    endpoint.setCopyDataHandler([](quint32, const QByteArray&) -> qint64 { return 0; });
    endpoint.setCloseHandler([target] { Shutdown::closeWhenSettled(target); });
    endpoint.listen();
    Shutdown::installSignalHandlers(window.get());

    window->showCentred();
    QTimer::singleShot(0, window.get(), [target] {
        if (target)
            guarded([&] { target->reportStartProblems(); });
    });
    app.exec();
    guarded([&] { window.reset(); });
    Shutdown::endIfMergePassLeft();
    return 0;
}

} // namespace shell
