#pragma once
// Many files written without waiting for the disk made durable in one step: one syncfs of the file system
// that holds each of their folders, which writes back their data, their inodes and the renames together.
#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <vector>

namespace platform {

// Makes every write, rename and removal on the file systems of some folders durable together: one
// syncfs per file system, however many files were written (where one sync per file costs one disk
// commit each). The folders are opened at construction, so that a write-back error the system meets
// from then on is reported by sync(), also one met before sync() was called.
class FileSystemSync {
public:
    explicit FileSystemSync(const QStringList& folders);
    ~FileSystemSync();
    FileSystemSync(const FileSystemSync&) = delete;
    FileSystemSync& operator=(const FileSystemSync&) = delete;

    // False with the reason when a folder could not be opened or a file system not synced.
    bool sync(QString* error = nullptr) const;

private:
    struct System {
        int fd;
        dev_t device;
        QString folder;
    };
    std::vector<System> m_systems;
    QString m_error;
};

} // namespace platform
