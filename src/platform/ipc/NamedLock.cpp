/*
 * Takes a lock held as an open file descriptor with an exclusive flock on a file in the runtime
 * folder. Closing that descriptor releases the lock.
 */
#include "NamedLock.h"

#include "RuntimeDir.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

NamedLock::NamedLock(const QString& name)
{
    const QString dir = runtimeDir();
    if (!dir.isEmpty())
        m_path = dir + QLatin1Char('/') + runtimeEntryName(QStringLiteral("mutex-"), name) + QStringLiteral(".lock");
}

NamedLock::~NamedLock() { release(); }

bool NamedLock::tryAcquire()
{
    // A repeated call on a held lock succeeds without opening the file again.
    if (held())
        return true;
    m_failed = false;
    if (m_path.isEmpty()) {
        m_failed = true;
        return false;
    }
    // The file stays in place when released: removing it would let two holders lock different files.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_failed = true;
        return false;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // EWOULDBLOCK means another holder has the lock, which is not a failure. The descriptor is
        // closed either way.
        m_failed = errno != EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void NamedLock::release()
{
    // Closing the descriptor drops the flock.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace platform
