#pragma once
// Many files written without waiting for the disk made durable in one step: one syncfs of the file system
// that holds each of their folders, which writes back their data, their inodes and the renames together.
#include <QString>
#include <QStringList>

namespace platform {

// Syncs the file system of every folder that holds one of paths (each file system once). false names the
// folder and the system's reason.
bool syncFileSystemsOf(const QStringList& paths, QString* error = nullptr);

} // namespace platform
