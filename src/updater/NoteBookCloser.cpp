/*
 * Closes the running note-book before an install. close sends a notice and a close request, then
 * polls every 50 ms until the window and all matching processes are gone, running the pump between
 * polls. When the deadline passes first, each remaining process is terminated. Processes are
 * matched by file name, and also by the exact program file they run whenever that file exists.
 */
#include "NoteBookCloser.h"

#include "UpdaterNames.h"
#include "UpdaterSteps.h"
#include "platform/ipc/Process.h"
#include "platform/ipc/WindowRegistry.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <climits>
#include <unistd.h>

namespace updater {

namespace {

constexpr int kPollMs = 50;
constexpr int kTerminateWaitMs = 2000;

// The program file a process runs, without the mark of a file replaced while it ran.
QString programFileOf(qint64 pid)
{
    // readlink does not add a terminating null, so only the n bytes it returns are used.
    char target[PATH_MAX];
    const QByteArray link = QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(pid));
    const ssize_t n = ::readlink(link.constData(), target, sizeof target);
    if (n <= 0)
        return {};
    QString path = QFile::decodeName(QByteArray(target, int(n)));
    const QLatin1String deleted(" (deleted)");
    // Linux appends " (deleted)" to the link when the running file was replaced, as an install
    // does; dropping it lets the path match again.
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

} // namespace

QList<qint64> NoteBookCloser::noteBookProcesses(const QString& programPath)
{
    const QList<qint64> byName = platform::processesByFileName(kNoteBookFileName);
    const QFileInfo program(programPath);
    // With no usable program file, every process with the note-book's file name counts.
    if (programPath.isEmpty() || !program.isFile())
        return byName;
    // The canonical path is compared because the /proc link already holds a resolved path.
    const QString wanted = program.canonicalFilePath();
    QList<qint64> out;
    for (qint64 pid : byName) {
        if (programFileOf(pid) == wanted)
            out.append(pid);
    }
    return out;
}

void NoteBookCloser::close(const QString& windowClass, const QString& programPath, int waitMs) const
{
    // The notice is sent even when no window is found.
    m_steps.SendNotice(windowClass, kCloseNotice);
    if (windowClass.isEmpty() || !platform::findWindow(windowClass))
        return;
    platform::sendCloseRequest(windowClass);
    const QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        // The note-book counts as closed only when its window is gone and none of its processes
        // remain.
        if (!platform::findWindow(windowClass) && noteBookProcesses(programPath).isEmpty())
            return;
        if (m_pump)
            m_pump();
        QThread::msleep(kPollMs);
    }
    // Reached only after the deadline; each process still running gets its own termination wait.
    for (qint64 pid : noteBookProcesses(programPath))
        platform::terminateProcess(pid, kTerminateWaitMs);
}

} // namespace updater
