#pragma once
// Processes: start a program with an argument list (never through a shell), list and end the
// current user's processes by program file name.
#include <QString>
#include <QStringList>
#include <QList>

namespace platform {

// Starts a program detached; false when it could not be started.
bool startProgram(const QString& program, const QStringList& args, const QString& workDir = {},
                  qint64* pid = nullptr);

// Process ids of the current user whose program file name (without folder) equals fileName, letter case
// ignored; the calling process and processes that have already ended (zombies) are left out. Ascending.
QList<qint64> processesByFileName(const QString& fileName);

// Ends a process: SIGTERM, then SIGKILL after waitMs; true when it is gone. Ids below 1 and the calling
// process are refused (false).
bool terminateProcess(qint64 pid, int waitMs = 2000);

} // namespace platform
