/*
 * Test helpers for the ipc tests. RuntimeFolder points QUILLORY_RUNTIME_DIR at a temporary folder
 * and restores the old value when it is destroyed. startPeer launches a program with a test
 * environment built from that folder and can wait for a line of its output through waitForOutput,
 * which reads until the text appears, the deadline passes or the process ends. spinUntil drives
 * the event loop while a condition is polled.
 */
#include "IpcFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace ipctest {

// The old value and whether the variable was set at all are both captured before it is
// overwritten, so the destructor can tell an unset variable from an empty one.
RuntimeFolder::RuntimeFolder()
    : m_previous(qgetenv("QUILLORY_RUNTIME_DIR")), m_hadPrevious(qEnvironmentVariableIsSet("QUILLORY_RUNTIME_DIR"))
{
    qputenv("QUILLORY_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
}

RuntimeFolder::~RuntimeFolder()
{
    if (m_hadPrevious)
        qputenv("QUILLORY_RUNTIME_DIR", m_previous);
    else
        qunsetenv("QUILLORY_RUNTIME_DIR");
}

QString peerProgram() { return QStringLiteral(QY_IPC_PEER); }

std::unique_ptr<qytest::ProgramRun> startPeer(const QStringList& args, const QString& runtimeDir,
                                              const QString& expect, const QString& program)
{
    auto run = std::make_unique<qytest::ProgramRun>(program, args, QString(), qytest::testEnvironment(runtimeDir));
    if (!expect.isEmpty())
        waitForOutput(*run, expect);
    return run;
}

bool waitForOutput(qytest::ProgramRun& run, const QString& text, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!run.output().contains(text)) {
        if (deadline.hasExpired())
            return false;
        // Once the process has ended, one last non-blocking read picks up whatever it printed
        // before exiting, and that output decides the result.
        if (!run.running()) {
            run.process().waitForReadyRead(0);
            return run.output().contains(text);
        }
        // The wait is clamped to at least 1 ms, so a remaining time of 0, or -1 for a deadline
        // that never expires, never turns into a non-blocking or an endless wait.
        run.process().waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1)));
    }
    return true;
}

bool spinUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Each round handles events for up to 20 ms, then sleeps 5 ms so the loop does not spin at
        // full speed while nothing is pending.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace ipctest
