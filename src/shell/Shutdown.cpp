#include "shell/Shutdown.h"

#include "shell/ExceptionBox.h"
#include "shell/TZI2020Main.h"

#include "editor/NoteSaving.h"
#include "editor/NoteWindows.h"
#include "editor/document/WindowHelpers.h"
#include "search/MThread.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace shell {

namespace {

int g_signalPipe[2] = {-1, -1};

// How often a close request that waits for a note window to open looks again.
constexpr int kSettleRetryMs = 50;
// A page that never reports loaded (a renderer stuck or gone) holds the opening for at most a few engine
// calls of 20 s; the close does not wait that long.
std::chrono::milliseconds g_settleLimit{10000};
// Time for someone at the desktop to answer the close's question before it is answered for them.
std::chrono::milliseconds g_questionLimit{60000};
constexpr int kQuestionWatchMs = 250;
// How long the close waits for a running merge pass to stop once asked; a pass held up by the disk longer
// than this is left behind (endIfMergePassLeft).
constexpr std::chrono::seconds kMergeStopLimit{3};

void sayOnStderr(const QString& text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

Shutdown::Shutdown(TZI2020Main& window)
    : w(window)
{
    m_questionWatch.setInterval(kQuestionWatchMs);
    connect(&m_questionWatch, &QTimer::timeout, this, &Shutdown::answerUnansweredQuestion);
}

Shutdown::~Shutdown() = default;

void Shutdown::bind()
{
    // The end of the desktop session saves like any other close from outside, on the same path: the
    // handler may run inside the nested loop of a note window being opened, which must finish first.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        if (!m_closed)
            closeWhenSettled(&w);
    });
}

void Shutdown::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    bool stay = false;
    if (m_unattended)
        m_questionWatch.start();
    m_inClose = true;
    guarded([&] {
        editor::NoteSaving::FormCloseQuery();
        stay = !editor::NoteSaving::FormClose();
    });
    m_inClose = false;
    m_questionWatch.stop();
    m_question.clear();
    m_unattended = false;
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
        // The worker reads the closing flag and its own copy of BackupDir, nothing of the window. It is asked
        // to stop before its next file; one that does not stop in time is left to endIfMergePassLeft.
        if (!search::StopMThread(kMergeStopLimit))
            sayOnStderr(QStringLiteral("文字索引的合并%1秒内未能停止 (磁盘没有响应)，程序不再等它：未合并的文字留到下次启动。")
                            .arg(kMergeStopLimit.count()));
        editor::WaitPumpingMessages(5);
    });
}

void Shutdown::endIfMergePassLeft()
{
    if (!search::MThreadBusy())
        return;
    // The program's teardown would free what the pass still uses (and wait for it at the end), so the
    // process ends here, after every save of the close. The pass writes its archive under a temporary name:
    // the old archive and its pending texts stay for the next start, whose clean-up removes the temporary.
    std::fflush(nullptr);
    ::_exit(0);
}

void Shutdown::setSettleLimit(std::chrono::milliseconds limit) { g_settleLimit = limit; }
std::chrono::milliseconds Shutdown::settleLimit() { return g_settleLimit; }
void Shutdown::setQuestionLimit(std::chrono::milliseconds limit) { g_questionLimit = limit; }
std::chrono::milliseconds Shutdown::questionLimit() { return g_questionLimit; }

void Shutdown::closeWhenSettled(TZI2020Main* window)
{
    closeWhenSettled(window, QDeadlineTimer(g_settleLimit));
}

void Shutdown::closeWhenSettled(TZI2020Main* window, QDeadlineTimer deadline)
{
    if (!window)
        return;
    if (editor::noteWindowOpening()) {
        if (!deadline.hasExpired()) {
            QTimer::singleShot(kSettleRetryMs, window, [window, deadline] { closeWhenSettled(window, deadline); });
            return;
        }
        sayOnStderr(QStringLiteral("正在打开的笔记窗口%1秒内未能打开，关闭不再等它。")
                        .arg(std::chrono::duration_cast<std::chrono::seconds>(g_settleLimit).count()));
    }
    Shutdown& shutdown = window->shutdown();
    shutdown.m_unattended = true;
    if (shutdown.m_inClose) // a close asked at the desktop is under way: its question gets the limit too
        shutdown.m_questionWatch.start();
    window->close();
}

void Shutdown::answerUnansweredQuestion()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QAbstractButton* answer = nullptr;
    if (box)
        answer = box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes) : box->button(QMessageBox::Ok);
    if (!answer) {
        m_question.clear();
        return;
    }
    if (m_question != box) {
        m_question = box;
        m_questionDeadline.setRemainingTime(g_questionLimit);
        return;
    }
    if (!m_questionDeadline.hasExpired())
        return;
    sayOnStderr(QStringLiteral("关闭时的提示%1秒内无人回答，关闭继续：\n%2")
                    .arg(std::chrono::duration_cast<std::chrono::seconds>(g_questionLimit).count())
                    .arg(box->text()));
    answer->click();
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
