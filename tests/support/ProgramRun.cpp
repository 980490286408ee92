/*
 * Wraps one QProcess per run. The constructor starts the program with stdout and stderr merged and
 * waits up to 10 s for it to start. output() gathers what the program printed, and the destructor
 * ends the program if it still runs. testEnvironment and waitFor are free helpers for the
 * offscreen setup and for polling.
 */
#include "ProgramRun.h"

#include <QDeadlineTimer>
#include <QThread>

namespace qytest {

ProgramRun::ProgramRun(const QString& program, const QStringList& args, const QString& workDir,
                       const QProcessEnvironment& env)
{
    m_proc.setProcessEnvironment(env);
    m_proc.setProcessChannelMode(QProcess::MergedChannels);
    if (!workDir.isEmpty())
        m_proc.setWorkingDirectory(workDir);
    m_proc.start(program, args);
    m_proc.waitForStarted(10000);
}

ProgramRun::~ProgramRun()
{
    if (m_proc.state() != QProcess::NotRunning) {
        // The program is first asked to terminate and is killed only after 3 s; the last wait
        // gives the kill up to 3 s more.
        m_proc.terminate();
        if (!m_proc.waitForFinished(3000)) {
            m_proc.kill();
            m_proc.waitForFinished(3000);
        }
    }
}

// A program that already ended with a normal exit still counts as started, not only one that is
// running.
bool ProgramRun::started() const { return m_proc.state() != QProcess::NotRunning || m_proc.exitStatus() == QProcess::NormalExit; }

// The early return is needed because waitForFinished returns false for a process that has already
// finished.
bool ProgramRun::waitForExit(int timeoutMs) { return m_proc.state() == QProcess::NotRunning || m_proc.waitForFinished(timeoutMs); }

int ProgramRun::exitCode() const { return m_proc.exitCode(); }

bool ProgramRun::running() const { return m_proc.state() != QProcess::NotRunning; }

QString ProgramRun::output()
{
    // readAll drains the channel, so the text is kept in m_output and each call returns everything
    // read since the start.
    m_output += QString::fromUtf8(m_proc.readAll());
    return m_output;
}

QProcessEnvironment testEnvironment(const QString& runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    env.insert("QUILLORY_RUNTIME_DIR", runtimeDir);
    return env;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    // One last check after the deadline, so a condition that turned true during the final sleep
    // still counts.
    return condition();
}

} // namespace qytest
