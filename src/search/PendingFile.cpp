#include "search/PendingFile.h"

#include "platform/core/FileHelpers.h"
#include "platform/core/Text.h"
#include "storage/FileId.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace search {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Renames from to to unless to exists. 0 on success, else the errno (EEXIST when to exists).
int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // File systems without the flag: a hard link fails when the target exists.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

// The path with the aside suffix taken off again.
QString pendingPathOf(const QString& asidePath)
{
    return asidePath.left(asidePath.size() - qsizetype(sizeof(PendingFile::kAsideSuffix) - 1));
}

} // namespace

std::optional<PendingFile::Name> PendingFile::parseName(const QString& fileName)
{
    // <18>-<18>.BUN
    if (fileName.size() != 18 + 1 + 18 + 4 || fileName.at(18) != u'-'
        || fileName.right(4).compare(QLatin1String(".BUN"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    Name name{fileName.left(18), fileName.mid(19, 18)};
    if (!storage::isFileId(name.libraryId) || !storage::isFileId(name.noteId))
        return std::nullopt;
    return name;
}

PendingFile::Read PendingFile::read(const QString& path)
{
    Read result;
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) {
            result.status = ReadStatus::Gone;
            return result;
        }
        result.status = ReadStatus::Unreadable;
        result.message = QStringLiteral("Cannot read \"%1\": %2").arg(path, errnoText(err));
        return result;
    }
    QFile file;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const int err = errno;
        ::close(fd);
        result.status = ReadStatus::Unreadable;
        result.message = QStringLiteral("Cannot read \"%1\": %2").arg(path, S_ISREG(st.st_mode) ? errnoText(err)
                                                                                               : QStringLiteral("not a file"));
        return result;
    }
    result.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.status = ReadStatus::Unreadable;
        result.message = QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString());
        result.bytes.clear();
        return result;
    }
    result.stamp = FileStamp::ofStat(st);
    result.status = ReadStatus::Ok;
    return result;
}

PendingFile::RemoveResult PendingFile::removeIfUnchanged(const QString& path, const Stamp& stamp)
{
    const QByteArray from = native(path);
    const QByteArray aside = native(path + QLatin1String(kAsideSuffix));
    // Moving the file aside takes whatever stands at the path at this moment, in one step; a writer
    // renaming a new text over the path afterwards is not disturbed.
    if (::rename(from.constData(), aside.constData()) != 0)
        return errno == ENOENT ? RemoveResult::Removed : RemoveResult::Failed;
    if (FileStamp::ofPath(path + QLatin1String(kAsideSuffix)) == stamp) {
        platform::deleteFileForced(path + QLatin1String(kAsideSuffix));
        return RemoveResult::Removed;
    }
    // A newer text: back under its name, unless an even newer one was put there meanwhile.
    const int err = renameNoReplace(aside, from);
    if (err == 0)
        return RemoveResult::Kept;
    if (err == EEXIST) {
        platform::deleteFileForced(path + QLatin1String(kAsideSuffix));
        return RemoveResult::Kept;
    }
    return RemoveResult::Kept; // left aside; the next pass puts it back
}

void PendingFile::recoverAsideFiles(const QString& folder)
{
    const QString mask = QLatin1String(kMask) + QLatin1String(kAsideSuffix);
    for (const QString& aside : platform::listFiles(folder, mask, true)) {
        const QString pending = pendingPathOf(aside);
        if (renameNoReplace(native(aside), native(pending)) == EEXIST)
            platform::deleteFileForced(aside);
    }
}

} // namespace search
