#pragma once
// What a set of files held before a command replaced them, so that a command that fails part-way can
// put every file back: each file is kept (its bytes, or that it did not exist) before the command first
// writes it, and restore() writes back whatever differs from what was kept.
#include <QByteArray>
#include <QString>

#include <vector>

namespace platform {

class FileRestorePoint {
public:
    // Keeps path as it is now; a path kept already stays as first kept. Fails, keeping nothing, when the
    // file exists but cannot be read: a command must not replace what it could not put back.
    bool keep(const QString& path, QString* error = nullptr);
    bool keeps(const QString& path) const;

    // Puts every kept file back as it was (synced; a file that had not existed is removed). Files that
    // still hold what was kept are not touched. Tries every file; false names the first that failed.
    bool restore(QString* error = nullptr) const;

    void clear() { m_files.clear(); }
    bool isEmpty() const { return m_files.empty(); }

private:
    struct Kept {
        QString path;
        bool existed = false;
        QByteArray bytes;
    };
    std::vector<Kept> m_files;
};

} // namespace platform
