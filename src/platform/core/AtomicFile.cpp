#include "platform/core/AtomicFile.h"

#include "platform/core/FileErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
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

// Writes the file's bytes into fd: false with errno set, or with reason set when the bytes could not be made.
using WriteBody = std::function<bool(int fd, QString& reason)>;

WriteBody bytesBody(const QByteArray& bytes)
{
    return [&bytes](int fd, QString&) { return writeAll(fd, bytes.constData(), bytes.size()); };
}

// Writes (through body), syncs and closes fd (the temporary file temp), asks the gate, renames it over
// path and syncs the folder. The temporary file is removed on every failure before the rename; when only
// the folder sync fails, the old file is put back (a new one removed), so that a reported failure
// changes nothing.
bool finishWrite(int fd, const QString& temp, const QString& path, const WriteBody& body, QString* error,
                 Durability durability, const ReplaceGate& gate = {})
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
    const bool replacing = ::stat(nativePath.constData(), &old) == 0 && S_ISREG(old.st_mode);
    if (replacing)
        ::fchmod(fd, old.st_mode & 07777);
    QString reason;
    if (!body(fd, reason)) {
        if (reason.isEmpty())
            return fail(FileAction::Write, errno, true);
        ::close(fd);
        ::unlink(nativeTemp.constData());
        if (error)
            *error = reason;
        return false;
    }
    if (durability == Durability::Synced && ::fdatasync(fd) != 0)
        return fail(FileAction::Write, errno, true);
    if (!closeChecked(fd))
        return fail(FileAction::Write, errno, false);
    if (gate && !gate(&reason)) {
        ::unlink(nativeTemp.constData());
        if (error)
            *error = reason.isEmpty() ? fileErrorText(FileAction::Replace, path, QStringLiteral("写入被放弃")) : reason;
        return false;
    }
    const bool synced = durability == Durability::Synced;
    // A second name for the old file: a save whose folder sync fails after the rename puts it back.
    const QByteArray backup = synced && replacing ? QFile::encodeName(linkSecondName(path)) : QByteArray();
    if (::rename(nativeTemp.constData(), nativePath.constData()) != 0) {
        const int err = errno;
        if (!backup.isEmpty())
            ::unlink(backup.constData());
        return fail(FileAction::Replace, err, false);
    }
    if (!synced)
        return true;
    if (syncFolder(folderOf(path), error)) {
        if (!backup.isEmpty())
            ::unlink(backup.constData()); // a leftover is removed at the next start
        return true;
    }
    // The new file might not outlive a crash, and the save reports failure: the old state goes back.
    if (!backup.isEmpty())
        ::rename(backup.constData(), nativePath.constData());
    else if (!replacing)
        ::unlink(nativePath.constData());
    syncFolder(folderOf(path), nullptr);
    return false;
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

bool writeFileAtomicWith(const QString& link, const WriteBody& body, QString* error, Durability durability,
                         const ReplaceGate& gate = {})
{
    const QString path = followLinks(link);
    for (int attempt = 0;; ++attempt) {
        const QString temp = randomTempPath(path);
        const int fd = openTemp(QFile::encodeName(temp), true);
        if (fd >= 0)
            return finishWrite(fd, temp, path, body, error, durability, gate);
        if (errno != EEXIST || attempt == 100) {
            setError(error, FileAction::Create, path, errno);
            return false;
        }
    }
}

// A large read buffer asks for huge pages before it is first touched: on a busy machine faulting in a
// hundred megabytes page by page costs many times the read itself.
void adviseHugePages(QByteArray& buffer)
{
    constexpr qsizetype kLarge = 4 << 20;
    constexpr quintptr kHugePage = 2 << 20;
    if (buffer.size() < kLarge)
        return;
    const quintptr from = (quintptr(buffer.data()) + kHugePage - 1) & ~(kHugePage - 1);
    const quintptr to = (quintptr(buffer.data()) + quintptr(buffer.size())) & ~(kHugePage - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE); // a hint: no harm when refused
}

} // namespace

bool writeFileAtomic(const QString& link, const QByteArray& bytes, QString* error, Durability durability)
{
    return writeFileAtomicWith(link, bytesBody(bytes), error, durability);
}

bool writeFileAtomicStreamed(const QString& path, const std::function<bool(const PutBytes& put, QString* why)>& produce,
                             QString* error, Durability durability, const ReplaceGate& beforeReplace)
{
    const WriteBody body = [&produce, &path](int fd, QString& reason) {
        qint64 at = 0;
        int putError = 0;
        const PutBytes put = [&](qint64 offset, QByteArrayView bytes) {
            if (offset != at && ::lseek(fd, off_t(offset), SEEK_SET) < 0) {
                putError = errno;
                return false;
            }
            at = offset;
            if (!writeAll(fd, bytes.data(), bytes.size())) {
                putError = errno;
                return false;
            }
            at += bytes.size();
            return true;
        };
        QString why;
        if (produce(put, &why) && putError == 0)
            return true;
        errno = putError;
        if (putError == 0)
            reason = why.isEmpty() ? fileErrorText(FileAction::Write, path, QStringLiteral("内容未能生成")) : why;
        return false;
    };
    return writeFileAtomicWith(path, body, error, durability, beforeReplace);
}

bool writeFileAtomicVia(const QString& path, const QString& tempPath, const QByteArray& bytes, QString* error,
                        Durability durability)
{
    const int fd = openTemp(QFile::encodeName(tempPath), false);
    if (fd < 0) {
        setError(error, FileAction::Create, path, errno);
        return false;
    }
    return finishWrite(fd, tempPath, path, bytesBody(bytes), error, durability);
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

QString linkSecondName(const QString& path)
{
    const QByteArray nativePath = QFile::encodeName(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString backup = randomTempPath(path);
        if (::link(nativePath.constData(), QFile::encodeName(backup).constData()) == 0)
            return backup;
        if (errno != EEXIST)
            break;
    }
    return {};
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
    adviseHugePages(out);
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
