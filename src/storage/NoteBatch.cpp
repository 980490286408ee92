#include "storage/NoteBatch.h"

#include "storage/StorageError.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace storage {

NoteBatch::NoteBatch() : m_inUse(fileIdsInUse()) {}

QString NoteBatch::newId() { return NewFileId(m_inUse); }

void NoteBatch::sync() const
{
    // Starts the write-back of every file at once, so that the per-file syncs after it mostly wait on
    // one commit instead of one each.
    for (const QString& path : m_files) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            ::close(fd);
        }
    }
    QString error;
    if (!platform::syncFiles(m_files, &error))
        throw FileError(error);
}

void NoteBatch::discard()
{
    for (const QString& path : std::as_const(m_files))
        QFile::remove(path);
    m_files.clear();
}

} // namespace storage
