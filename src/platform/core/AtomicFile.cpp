#include "platform/core/AtomicFile.h"

#include "platform/core/FileErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const char kTempTag[] = ".qysave-";
constexpr int kTempRandomLength = 6;

void setError(QString* error, FileAction action, const QString& path, int err)
{
    if (error)
        *error = fileErrorText(action, path, err);
}

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(size, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// close() whose failure counts: on Linux the descriptor is gone either way.
bool closeChecked(int fd) { return ::close(fd) == 0; }

bool syncFolder(const QString& folder, QString* error)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, FileAction::SyncFolder, folder, errno);
        return false;
    }
    // A file system that cannot sync folders answers EINVAL; the entry is then as durable as it gets.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        const int err = errno;
        ::close(fd);
        setError(error, FileAction::SyncFolder, folder, err);
        return false;
    }
    if (!closeChecked(fd)) {
        setError(error, FileAction::SyncFolder, folder, errno);
        return false;
    }
    return true;
}

// Opens a temporary file for writing; with exclusive, only a name that does not exist yet.
int openTemp(const QByteArray& temp, bool exclusive)
{
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    flags |= exclusive ? O_EXCL : O_TRUNC;
    int fd;
    do
        fd = ::open(temp.constData(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

QString randomTempPath(const QString& path)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < kTempRandomLength; ++i)
        suffix += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + QLatin1Char('.') + info.fileName() + QLatin1String(kTempTag) + suffix;
}

// Writes, syncs and closes fd (the temporary file temp), renames it over path and syncs the folder.
// The temporary file is removed on every failure before the rename.
bool finishWrite(int fd, const QString& temp, const QString& path, const QByteArray& bytes, QString* error,
                 Durability durability)
{
    const QByteArray nativeTemp = QFile::encodeName(temp);
    const QByteArray nativePath = QFile::encodeName(path);
    auto fail = [&](FileAction what, int err, bool open) {
        if (open)
            ::close(fd);
        ::unlink(nativeTemp.constData());
        setError(error, what, path, err);
        return false;
    };
    // A replaced file keeps its permissions.
    struct stat old {};
    if (::stat(nativePath.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    if (!writeAll(fd, bytes.constData(), bytes.size()))
        return fail(FileAction::Write, errno, true);
    if (durability == Durability::Synced && ::fdatasync(fd) != 0)
        return fail(FileAction::Write, errno, true);
    if (!closeChecked(fd))
        return fail(FileAction::Write, errno, false);
    if (::rename(nativeTemp.constData(), nativePath.constData()) != 0)
        return fail(FileAction::Replace, errno, false);
    if (durability == Durability::Synced)
        return syncFolder(folderOf(path), error);
    return true;
}

// A target that is a symbolic link is written where the link points, so the link stays.
QString followLinks(const QString& path)
{
    QString target = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(QFile::encodeName(target).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        target = QFileInfo(target).symLinkTarget();
    }
    return target;
}

} // namespace

bool writeFileAtomic(const QString& link, const QByteArray& bytes, QString* error, Durability durability)
{
    const QString path = followLinks(link);
    for (int attempt = 0;; ++attempt) {
        const QString temp = randomTempPath(path);
        const int fd = openTemp(QFile::encodeName(temp), true);
        if (fd >= 0)
            return finishWrite(fd, temp, path, bytes, error, durability);
        if (errno != EEXIST || attempt == 100) {
            setError(error, FileAction::Create, path, errno);
            return false;
        }
    }
}

bool writeFileAtomicVia(const QString& path, const QString& tempPath, const QByteArray& bytes, QString* error,
                        Durability durability)
{
    const int fd = openTemp(QFile::encodeName(tempPath), false);
    if (fd < 0) {
        setError(error, FileAction::Create, path, errno);
        return false;
    }
    return finishWrite(fd, tempPath, path, bytes, error, durability);
}

bool syncFiles(const QStringList& paths, QString* error)
{
    for (const QString& path : paths) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            setError(error, FileAction::Write, path, errno);
            return false;
        }
        if (::fdatasync(fd) != 0) {
            const int err = errno;
            ::close(fd);
            setError(error, FileAction::Write, path, err);
            return false;
        }
        if (!closeChecked(fd)) {
            setError(error, FileAction::Write, path, errno);
            return false;
        }
    }
    return syncFoldersOf(paths, error);
}

bool syncFoldersOf(const QStringList& paths, QString* error)
{
    QStringList folders;
    for (const QString& path : paths) {
        const QString folder = folderOf(path);
        if (!folders.contains(folder))
            folders.append(folder);
    }
    for (const QString& folder : folders) {
        if (!syncFolder(folder, error))
            return false;
    }
    return true;
}

FileSystemSync::FileSystemSync(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (m_error.isEmpty())
                m_error = fileErrorText(FileAction::SyncFolder, folder, errno);
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        const bool known = std::any_of(m_systems.begin(), m_systems.end(),
                                       [&](const System& s) { return s.device == st.st_dev; });
        if (known)
            ::close(fd);
        else
            m_systems.push_back({fd, st.st_dev, folder});
    }
}

FileSystemSync::~FileSystemSync()
{
    for (const System& s : m_systems)
        ::close(s.fd);
}

bool FileSystemSync::sync(QString* error) const
{
    if (!m_error.isEmpty()) {
        if (error)
            *error = m_error;
        return false;
    }
    for (const System& s : m_systems) {
        if (::syncfs(s.fd) != 0) {
            setError(error, FileAction::SyncFolder, s.folder, errno);
            return false;
        }
    }
    return true;
}

bool isAtomicTempName(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.qysave-[A-Za-z0-9]{%1}$").arg(kTempRandomLength));
    return pattern.match(fileName).hasMatch();
}

ReadStatus readWholeFile(const QString& path, QByteArray& out, QString* error)
{
    out.clear();
    auto unreadable = [&](int err) {
        setError(error, FileAction::Read, path, err);
        out.clear();
        return ReadStatus::Unreadable;
    };
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) {
            setError(error, FileAction::Read, path, ENOENT);
            return ReadStatus::Missing;
        }
        return unreadable(err);
    }
    if (!S_ISREG(st.st_mode)) {
        if (error)
            *error = fileErrorText(FileAction::Read, path, QStringLiteral("不是普通文件"));
        return ReadStatus::Unreadable;
    }
    int fd;
    do
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return unreadable(errno);
    // Read to the end, whatever the size said: the file may grow or shrink meanwhile.
    out.resize(qsizetype(st.st_size));
    qsizetype have = 0;
    char probe[4096];
    for (;;) {
        const bool room = have < out.size();
        const ssize_t n = room ? ::read(fd, out.data() + have, size_t(out.size() - have))
                               : ::read(fd, probe, sizeof probe);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            return unreadable(err);
        }
        if (n == 0)
            break;
        if (!room)
            out.append(probe, n);
        have += n;
    }
    ::close(fd);
    out.resize(have);
    return ReadStatus::Ok;
}

} // namespace platform
