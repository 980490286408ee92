/*
 * Starts a program detached through two forks. The caller builds argv, opens a close-on-exec pipe
 * and forks. The child starts a session, forks again and exits at once, and the caller reaps it.
 * The grandchild clears its signal mask, reads standard input from the null device, closes every
 * other descriptor and execs. A failed fork or exec writes its errno into the pipe. A successful
 * exec closes the pipe's last write end, so the caller reads nothing.
 */
#include "ProgramLaunch.h"

#include "platform/core/FileErrorText.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace updater {

namespace {

// Closes every descriptor from 3 up, except keep. Runs between fork and exec: system calls only.
void closeInherited(int keep)
{
    // report[1] is never below 3 here, so close_range is asked for the ranges on both sides of it.
    // When close_range fails, every descriptor is closed one by one.
    if (keep > 3 && ::close_range(3, unsigned(keep - 1), 0) == 0 && ::close_range(unsigned(keep + 1), ~0U, 0) == 0)
        return;
    if (keep == 3 && ::close_range(4, ~0U, 0) == 0)
        return;
    // The fallback scan is capped at 65536 descriptors.
    const long max = qMin(::sysconf(_SC_OPEN_MAX), 1L << 16);
    for (int fd = 3; fd < max; ++fd) {
        if (fd != keep)
            ::close(fd);
    }
}

// Moves a descriptor above the standard ones (an updater started with them closed gets low numbers).
int aboveStandard(int fd)
{
    if (fd > 2)
        return fd;
    // The copy takes the lowest free number from 3 up and keeps close-on-exec. It is -1 when no
    // copy can be made.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

} // namespace

bool launchProgram(const QString& program, const QStringList& args, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (program.isEmpty())
        return fail(QStringLiteral("没有程序"));
    const QString path = program.contains(u'/') ? program : QStringLiteral("./") + program;
    std::vector<QByteArray> bytes;
    bytes.push_back(QFile::encodeName(path));
    for (const QString& a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    // All arguments are built before forking, so the child allocates nothing.
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    // The grandchild reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return fail(platform::systemReason(errno));
    // Keeps the pipe apart from descriptors 0 to 2, which dup2 and closeInherited change in the
    // grandchild.
    report[0] = aboveStandard(report[0]);
    report[1] = aboveStandard(report[1]);
    if (report[0] < 0 || report[1] < 0) {
        const int e = errno;
        for (int fd : report) {
            if (fd >= 0)
                ::close(fd);
        }
        return fail(platform::systemReason(e));
    }
    const pid_t child = ::fork();
    if (child < 0) {
        const int e = errno;
        ::close(report[0]);
        ::close(report[1]);
        return fail(platform::systemReason(e));
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0) {
            if (grandchild < 0) {
                const int e = errno;
                (void)!::write(report[1], &e, sizeof e);
            }
            ::_exit(0);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        const int null = ::open("/dev/null", O_RDONLY);
        // When open returns 0, standard input already is the null device.
        if (null > 0) {
            ::dup2(null, 0);
            ::close(null);
        }
        closeInherited(report[1]);
        ::execv(argv[0], argv.data());
        const int e = errno;
        (void)!::write(report[1], &e, sizeof e);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    // Reaps the short-lived child; it exits at once whether or not the grandchild started.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int e = 0;
    ssize_t n;
    while ((n = ::read(report[0], &e, sizeof e)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    // A read of sizeof e bytes carries the errno of the failed fork or exec.
    if (n > 0)
        return fail(QStringLiteral("%1: %2").arg(path, platform::systemReason(e)));
    return true;
}

} // namespace updater
