/*
 * Fills a FileStamp from a stat record, taken either by path or from an open descriptor; both
 * lookups give nullopt when stat fails.
 */
#include "search/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace search {

FileStamp FileStamp::ofStat(const struct stat& st)
{
    FileStamp stamp;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    // Seconds and nanoseconds are joined into one count: 3 s and 5 ns give 3000000005.
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

std::optional<FileStamp> FileStamp::ofPath(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return ofStat(st);
}

std::optional<FileStamp> FileStamp::ofDescriptor(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return std::nullopt;
    return ofStat(st);
}

} // namespace search
