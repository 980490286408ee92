#include "platform/core/FileSystemSync.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool syncFileSystemsOf(const QStringList& paths, QString* error)
{
    QSet<QString> folders;
    QSet<dev_t> devices;
    for (const QString& path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (folders.contains(folder))
            continue;
        folders.insert(folder);
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st {};
        int err = 0;
        if (fd < 0 || ::fstat(fd, &st) != 0)
            err = errno;
        else if (!devices.contains(st.st_dev)) {
            devices.insert(st.st_dev);
            if (::syncfs(fd) != 0)
                err = errno;
        }
        if (fd >= 0 && ::close(fd) != 0 && err == 0)
            err = errno;
        if (err != 0) {
            if (error)
                *error = QStringLiteral("\"%1\": %2").arg(folder, QString::fromLocal8Bit(std::strerror(err)));
            return false;
        }
    }
    return true;
}

} // namespace platform
