#pragma once
// Named mutexes per user logon: an flock on a file in the runtime folder, held for the object's life.
// A crashed holder frees its lock with its process.
#include <QString>

namespace platform {

class NamedLock {
public:
    explicit NamedLock(const QString& name); // names may hold any characters; the file name is derived safely
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Takes the lock without waiting; false when another process (or another NamedLock) holds it.
    bool tryAcquire();
    bool held() const { return m_fd >= 0; }
    void release();
    // True when the last tryAcquire failed because the lock could not be made at all (no runtime folder,
    // lock file not openable), not because someone else holds it.
    bool failed() const { return m_failed; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_failed = false;
};

} // namespace platform
