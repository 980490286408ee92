/*
 * Opens each folder at construction and keeps one descriptor per distinct device; sync runs syncfs
 * on each. An open or fstat failure is remembered, and every later sync then fails with the first
 * failure's text.
 */
#include "platform/core/FileSystemSync.h"

#include "platform/core/FileErrorText.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileSystemSync::FileSystemSync(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (m_error.isEmpty())
                m_error = fileErrorText(FileAction::SyncFolder, folder, errno);
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        // A folder on a device already held closes its descriptor, since one syncfs covers the
        // whole file system.
        const bool known = std::any_of(m_systems.begin(), m_systems.end(),
                                       [&](const System& s) { return s.device == st.st_dev; });
        if (known)
            ::close(fd);
        else
            m_systems.push_back({fd, st.st_dev, folder});
    }
}

FileSystemSync::~FileSystemSync()
{
    for (const System& s : m_systems)
        ::close(s.fd);
}

bool FileSystemSync::sync(QString* error) const
{
    if (!m_error.isEmpty()) {
        if (error)
            *error = m_error;
        return false;
    }
    for (const System& s : m_systems) {
        // Stops at the first file system that fails; the ones after it are not synced.
        if (::syncfs(s.fd) != 0) {
            if (error)
                *error = fileErrorText(FileAction::SyncFolder, s.folder, errno);
            return false;
        }
    }
    return true;
}

} // namespace platform
