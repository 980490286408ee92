#pragma once
// What tells two states of a file apart without reading it: device, inode, size and modification time
// in nanoseconds. A file replaced by a rename gets a new inode; one rewritten in place a new time.
#include <QString>
#include <QtGlobal>
#include <optional>

struct stat;

namespace search {

struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;

    static FileStamp ofStat(const struct stat& st);
    // nullopt when the file cannot be looked at (missing, no access).
    static std::optional<FileStamp> ofPath(const QString& path);
    static std::optional<FileStamp> ofDescriptor(int fd);
};

} // namespace search
