#pragma once
// Runs a built program in a test's program folder and always ends it.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>

namespace qytest {

class ProgramRun {
public:
    ProgramRun(const QString& program, const QStringList& args, const QString& workDir = {},
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
    ~ProgramRun(); // terminates, then kills, a program still running

    bool started() const;
    // Waits for the program to end; false on timeout (the program keeps running until the destructor).
    bool waitForExit(int timeoutMs);
    int exitCode() const;
    bool running() const;
    QProcess& process() { return m_proc; }
    QString output(); // stdout and stderr read so far

private:
    QProcess m_proc;
    QString m_output;
};

// Polls the condition every 50 ms until it holds or the time is up; its last answer.
bool waitFor(const std::function<bool()>& condition, int timeoutMs);

// The offscreen environment of the tests, with a private runtime folder for locks and window sockets.
QProcessEnvironment testEnvironment(const QString& runtimeDir);

} // namespace qytest
