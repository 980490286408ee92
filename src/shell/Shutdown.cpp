#include "shell/Shutdown.h"

#include "shell/ExceptionBox.h"
#include "shell/TZI2020Main.h"

#include "editor/NoteSaving.h"
#include "editor/NoteWindows.h"
#include "editor/document/WindowHelpers.h"
#include "search/MThread.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace shell {

namespace {

int g_signalPipe[2] = {-1, -1};

// How often a close request that waits for a note window to open looks again.
constexpr int kSettleRetryMs = 50;

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

Shutdown::Shutdown(TZI2020Main& window)
    : w(window)
{
}

Shutdown::~Shutdown() = default;

void Shutdown::bind()
{
    // The end of the desktop session saves like any other close.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        if (!m_closed)
            w.close();
    });
}

void Shutdown::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    bool stay = false;
    guarded([&] {
        editor::NoteSaving::FormCloseQuery();
        stay = !editor::NoteSaving::FormClose();
    });
    if (stay) {
        event->ignore();
        return;
    }
    m_closed = true;
    event->accept();
    if (w.TrayIcon1)
        w.TrayIcon1->hide();
    emit closed();
}

void Shutdown::FormDestroy()
{
    guarded([] {
        // The worker reads the closing flag and its own copy of BackupDir; it ends before the window goes.
        search::JoinMThread();
        editor::WaitPumpingMessages(5);
    });
}

void Shutdown::closeWhenSettled(TZI2020Main* window)
{
    if (!window)
        return;
    if (editor::noteWindowOpening()) {
        QTimer::singleShot(kSettleRetryMs, window, [window] { closeWhenSettled(window); });
        return;
    }
    window->close();
}

void Shutdown::installSignalHandlers(TZI2020Main* window)
{
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, window);
    QPointer<TZI2020Main> target(window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [notifier, target] {
        char buffer[16];
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], buffer, sizeof buffer);
        closeWhenSettled(target);
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

} // namespace shell
