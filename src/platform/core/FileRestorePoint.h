#pragma once
// What a set of files held before a command replaced them, so that a command that fails part-way can
// put every file back: each file is kept (or that it did not exist) before the command first writes it,
// and restore() puts back whatever no longer is what was kept.
//
// A kept file keeps a second name (a hard link, see linkSecondName) while the point lives, and is put
// back by renaming that name over its path: a put-back needs no room, so it works on a full disk too.
// This holds for files that are only ever replaced whole (writeFileAtomic), never written in place.
// Where no second name can be had (a link at the path, a file system without hard links), the bytes
// are kept and written back.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <vector>

namespace platform {

class FileRestorePoint {
public:
    FileRestorePoint() = default;
    FileRestorePoint(FileRestorePoint&& other) noexcept;
    FileRestorePoint& operator=(FileRestorePoint&& other) noexcept;
    FileRestorePoint(const FileRestorePoint&) = delete;
    FileRestorePoint& operator=(const FileRestorePoint&) = delete;
    ~FileRestorePoint(); // removes the second names

    // Keeps path as it is now; a path kept already stays as first kept. Fails, keeping nothing, when the
    // file exists but cannot be kept (not a file, or unreadable where its bytes must be kept): a command
    // must not replace what it could not put back.
    bool keep(const QString& path, QString* error = nullptr);
    bool keeps(const QString& path) const;

    // Puts every kept file back as it was (synced; a file that had not existed is removed). Files that
    // still are what was kept are not touched. Tries every file; false names the first that failed.
    bool restore(QString* error = nullptr) const;
    // The same, with the reason of every file that could not be put back appended to errors.
    bool restore(QStringList* errors) const;

    void clear();
    bool isEmpty() const { return m_files.empty(); }

private:
    struct Kept {
        QString path;
        bool existed = false;
        QString secondName; // "" when the bytes are kept instead
        dev_t device = 0;   // the kept file, while it has a second name
        ino_t inode = 0;
        QByteArray bytes;
    };
    void removeSecondNames();
    std::vector<Kept> m_files;
};

} // namespace platform
