#include "platform/core/FileRestorePoint.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/FileErrorText.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace platform {

bool FileRestorePoint::keep(const QString& path, QString* error)
{
    if (keeps(path))
        return true;
    Kept kept;
    kept.path = path;
    switch (readWholeFile(path, kept.bytes, error)) {
    case ReadStatus::Ok:
        kept.existed = true;
        break;
    case ReadStatus::Missing:
        kept.existed = false;
        break;
    case ReadStatus::Unreadable:
        return false;
    }
    m_files.push_back(std::move(kept));
    return true;
}

bool FileRestorePoint::keeps(const QString& path) const
{
    for (const Kept& kept : m_files)
        if (kept.path == path)
            return true;
    return false;
}

bool FileRestorePoint::restore(QString* error) const
{
    bool ok = true;
    auto fail = [&](const QString& reason) {
        if (ok && error)
            *error = reason;
        ok = false;
    };
    QStringList removed;
    for (const Kept& kept : m_files) {
        QByteArray now;
        QString reason;
        const ReadStatus status = readWholeFile(kept.path, now, &reason);
        if (kept.existed) {
            if (status == ReadStatus::Ok && now == kept.bytes)
                continue;
            if (!writeFileAtomic(kept.path, kept.bytes, &reason))
                fail(reason);
        } else if (status != ReadStatus::Missing) {
            if (::unlink(QFile::encodeName(kept.path).constData()) == 0 || errno == ENOENT)
                removed << kept.path;
            else
                fail(fileErrorText(FileAction::Remove, kept.path, errno));
        }
    }
    // A removal is durable once its folder is synced.
    if (!removed.isEmpty()) {
        QString reason;
        if (!syncFoldersOf(removed, &reason))
            fail(reason);
    }
    return ok;
}

} // namespace platform
