/*
 * Records each file before a command overwrites it, as a hard-link second name with its device and
 * inode or else as its bytes, and puts them back on restore. Only the first keep of a path counts.
 * restore renames second names back or rewrites bytes, removes files that had not existed, then
 * syncs the folders of renamed or removed paths. Second names are unlinked when the point is
 * cleared, reassigned or destroyed.
 */
#include "platform/core/FileRestorePoint.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/FileErrorText.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

// The moved-from object is left empty, so its destructor unlinks none of the second names now
// owned here.
FileRestorePoint::FileRestorePoint(FileRestorePoint&& other) noexcept : m_files(std::exchange(other.m_files, {})) {}

FileRestorePoint& FileRestorePoint::operator=(FileRestorePoint&& other) noexcept
{
    if (this != &other) {
        // This point's own second names are unlinked first, since after the move nothing would
        // refer to them.
        removeSecondNames();
        m_files = std::exchange(other.m_files, {});
    }
    return *this;
}

FileRestorePoint::~FileRestorePoint() { removeSecondNames(); }

void FileRestorePoint::clear()
{
    removeSecondNames();
    m_files.clear();
}

void FileRestorePoint::removeSecondNames()
{
    // A name already renamed back is gone; a leftover is removed at the next start.
    for (const Kept& kept : m_files)
        if (!kept.secondName.isEmpty())
            ::unlink(QFile::encodeName(kept.secondName).constData());
}

bool FileRestorePoint::keep(const QString& path, QString* error)
{
    if (keeps(path))
        return true;
    Kept kept;
    kept.path = path;
    struct stat st {};
    // lstat does not follow links, so a link at path falls through to keeping bytes instead of
    // linking its target.
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        kept.secondName = linkSecondName(path);
        if (!kept.secondName.isEmpty()) {
            kept.existed = true;
            // Device and inode identify the kept file, so restore can tell whether path still
            // names it.
            kept.device = st.st_dev;
            kept.inode = st.st_ino;
            m_files.push_back(std::move(kept));
            return true;
        }
    }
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
    QStringList errors;
    const bool ok = restore(&errors);
    if (!ok && error)
        *error = errors.value(0);
    return ok;
}

bool FileRestorePoint::restore(QStringList* errors) const
{
    bool ok = true;
    auto fail = [&](const QString& reason) {
        if (errors && !errors->contains(reason))
            errors->append(reason);
        ok = false;
    };
    QStringList changed; // renamed back or removed: durable once their folders are synced
    for (const Kept& kept : m_files) {
        const QByteArray native = QFile::encodeName(kept.path);
        if (!kept.secondName.isEmpty()) {
            struct stat st {};
            // Path still names the kept inode: nothing replaced it, so nothing is renamed.
            if (::lstat(native.constData(), &st) == 0 && st.st_dev == kept.device && st.st_ino == kept.inode)
                continue;
            // Renaming the second name over path consumes it, so removeSecondNames later finds
            // nothing there to unlink.
            if (::rename(QFile::encodeName(kept.secondName).constData(), native.constData()) == 0)
                changed << kept.path;
            else
                fail(fileErrorText(FileAction::Replace, kept.path, errno));
            continue;
        }
        QByteArray now;
        QString reason;
        const ReadStatus status = readWholeFile(kept.path, now, &reason);
        if (kept.existed) {
            if (status == ReadStatus::Ok && now == kept.bytes)
                continue;
            if (!writeFileAtomic(kept.path, kept.bytes, &reason))
                fail(reason);
        } else if (status != ReadStatus::Missing) {
            if (::unlink(native.constData()) == 0 || errno == ENOENT)
                changed << kept.path;
            else
                fail(fileErrorText(FileAction::Remove, kept.path, errno));
        }
    }
    if (!changed.isEmpty()) {
        QString reason;
        // Byte rewrites go through writeFileAtomic, which syncs by default; only renames and
        // removals need their folders synced here.
        if (!syncFoldersOf(changed, &reason))
            fail(reason);
    }
    return ok;
}

} // namespace platform
