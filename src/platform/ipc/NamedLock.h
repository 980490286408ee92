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

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace platform
