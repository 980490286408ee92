#include "Process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kKillWaitMs = 2000; // after SIGKILL the kernel ends a process at once unless it sits in I/O
constexpr int kPollStepMs = 20;

struct ProcStatus {
    bool read = false;
    qulonglong realUid = ~0ULL;
    char state = '?';
};

// The real user and the state of a process from /proc/<pid>/status; read is false when it is gone.
ProcStatus procStatus(qint64 pid)
{
    ProcStatus status;
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return status;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("State:")) {
            const QByteArray value = line.mid(6).trimmed();
            status.state = value.isEmpty() ? '?' : value[0];
        } else if (line.startsWith("Uid:")) {
            bool ok = false;
            const qulonglong uid = line.mid(4).trimmed().split('\t').value(0).toULongLong(&ok); // real uid first
            if (ok)
                status.realUid = uid;
        }
    }
    status.read = true;
    return status;
}

// A zombie (or dead) entry has already ended; only its parent's wait is missing.
bool hasEnded(const ProcStatus& status) { return !status.read || status.state == 'Z' || status.state == 'X'; }

// The program file name without folder; the command name when the program link may not be read.
QString programFileName(qint64 pid)
{
    const QByteArray link = QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(pid));
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link.constData(), target, sizeof target);
    if (n > 0) {
        QString path = QFile::decodeName(QByteArray(target, n));
        // A program file replaced or removed while running shows this mark.
        const QLatin1String deleted(" (deleted)");
        if (path.endsWith(deleted))
            path.chop(deleted.size());
        return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    }
    if (errno != EACCES && errno != EPERM)
        return {}; // kernel threads and vanished processes have no program file
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QFile::decodeName(comm.readAll()).trimmed();
}

bool waitReadable(int fd, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, int(qMax<qint64>(deadline.remainingTime(), 0)));
        if (rc > 0)
            return true;
        if (rc == 0 || errno != EINTR)
            return false;
    }
}

bool waitEnded(qint64 pid, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if ((::kill(pid_t(pid), 0) != 0 && errno == ESRCH) || hasEnded(procStatus(pid)))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kPollStepMs);
    }
}

#ifdef SYS_pidfd_open
// A handle on the process itself, so that a recycled pid is never signalled.
int openPidfd(qint64 pid) { return int(::syscall(SYS_pidfd_open, pid_t(pid), 0)); }
int signalPidfd(int fd, int sig) { return int(::syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0)); }
#else
int openPidfd(qint64) { errno = ENOSYS; return -1; }
int signalPidfd(int, int) { errno = ENOSYS; return -1; }
#endif

} // namespace

bool startProgram(const QString& program, const QStringList& args, const QString& workDir, qint64* pid)
{
    if (pid)
        *pid = 0;
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.setWorkingDirectory(workDir);
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 started = 0;
    if (!process.startDetached(&started))
        return false;
    if (pid)
        *pid = started;
    return true;
}

QList<qint64> processesByFileName(const QString& fileName)
{
    QList<qint64> found;
    if (fileName.isEmpty())
        return found;
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (ok && pid > 0)
            pids.append(pid);
    }
    std::sort(pids.begin(), pids.end());
    const qint64 self = ::getpid();
    const uid_t uid = ::getuid();
    for (qint64 pid : std::as_const(pids)) {
        if (pid == self)
            continue;
        const ProcStatus status = procStatus(pid);
        if (status.realUid != uid || hasEnded(status))
            continue;
        if (programFileName(pid).compare(fileName, Qt::CaseInsensitive) == 0)
            found.append(pid);
    }
    return found;
}

bool terminateProcess(qint64 pid, int waitMs)
{
    // 0 and negative ids would signal whole process groups.
    if (pid <= 0 || pid > INT_MAX || pid == ::getpid())
        return false;
    const int fd = openPidfd(pid);
    if (fd >= 0) {
        bool gone = false;
        if (signalPidfd(fd, SIGTERM) != 0)
            gone = errno == ESRCH;
        else if (waitReadable(fd, qMax(waitMs, 0)))
            gone = true;
        else if (signalPidfd(fd, SIGKILL) == 0 || errno == ESRCH)
            gone = waitReadable(fd, kKillWaitMs);
        ::close(fd);
        return gone;
    }
    if (errno == ESRCH)
        return true;
    // No process handles here (old kernel, filtered system call): plain signals.
    if (::kill(pid_t(pid), SIGTERM) != 0)
        return errno == ESRCH;
    if (waitEnded(pid, qMax(waitMs, 0)))
        return true;
    if (::kill(pid_t(pid), SIGKILL) != 0)
        return errno == ESRCH;
    return waitEnded(pid, kKillWaitMs);
}

} // namespace platform
