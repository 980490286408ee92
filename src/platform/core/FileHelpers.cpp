/*
 * POSIX-level helpers on paths: stat-based existence, size and write checks, deletes with and
 * without restoring owner write permission, a rename that falls back to copy-and-remove across
 * file systems, mask-filtered listings, and the program folder with a mutex-guarded test override.
 * Every system call gets the path as bytes from QFile::encodeName.
 */
#include "platform/core/FileHelpers.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/FileErrorText.h"
#include "platform/core/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

QMutex& programDirMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& programDirOverride()
{
    static QString folder;
    return folder;
}

// Copies from into a temporary file beside to and renames it over to; from is removed afterwards.
bool copyReplace(const QString& from, const QString& to, QString* error)
{
    QByteArray bytes;
    if (readWholeFile(from, bytes, error) != ReadStatus::Ok)
        return false;
    // The source's permission bits are read before the copy so they can be applied to the new file
    // afterwards; when stat fails the copy keeps whatever mode it was written with.
    struct stat st {};
    const bool haveMode = ::stat(nativePath(from).constData(), &st) == 0;
    if (!writeFileAtomic(to, bytes, error))
        return false;
    if (haveMode && ::chmod(nativePath(to).constData(), st.st_mode & 07777) != 0) {
        if (error)
            *error = fileErrorText(FileAction::SetPermissions, to, errno);
        return false;
    }
    // The source goes only after the target is whole and has its mode, so any earlier failure
    // leaves the source in place.
    if (::unlink(nativePath(from).constData()) != 0) {
        if (error)
            *error = fileErrorText(FileAction::Remove, from, errno);
        return false;
    }
    return true;
}

} // namespace

std::optional<qint64> fileSize(const QString& path)
{
    struct stat st {};
    // stat follows links, so a link to a regular file gives that file's size; folders and other
    // non-regular entries give nullopt.
    if (::stat(nativePath(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return qint64(st.st_size);
}

bool fileExists(const QString& path)
{
    struct stat st {};
    return ::stat(nativePath(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isReadOnlyFile(const QString& path)
{
    const QByteArray native = nativePath(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Example: mode 0444 gives true from the mode bits alone; mode 0644 owned by another user
    // gives true, for a non-root process, through access(W_OK).
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(native.constData(), W_OK) != 0;
}

bool clearAttributes(const QString& path)
{
    const QByteArray native = nativePath(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return false;
    if (st.st_mode & S_IWUSR)
        return true;
    return ::chmod(native.constData(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool deleteFileForced(const QString& path)
{
    const QByteArray native = nativePath(path);
    struct stat st {};
    // A path that is not there, or whose parent is not a folder, counts as already gone.
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (S_ISDIR(st.st_mode))
        return false;
    // Only a regular file's mode is touched; lstat keeps a link from being followed, so a link is
    // unlinked with its target's mode untouched.
    if (S_ISREG(st.st_mode))
        clearAttributes(path);
    if (::unlink(native.constData()) == 0)
        return true;
    return errno == ENOENT;
}

bool deleteFile(const QString& path)
{
    const QByteArray native = nativePath(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        return false;
    return ::unlink(native.constData()) == 0;
}

bool moveReplace(const QString& from, const QString& to, QString* error)
{
    if (::rename(nativePath(from).constData(), nativePath(to).constData()) == 0)
        return true;
    const int err = errno;
    // Only a regular file is copied across file systems; other errors, or EXDEV for anything else,
    // are reported against from with the rename's errno.
    if (err == EXDEV) {
        struct stat st {};
        if (::stat(nativePath(from).constData(), &st) == 0 && S_ISREG(st.st_mode))
            return copyReplace(from, to, error);
    }
    if (error)
        *error = fileErrorText(FileAction::Move, from, err);
    return false;
}

QStringList listFiles(const QString& folder, const QString& mask, bool sorted)
{
    QStringList paths;
    if (folder.isEmpty())
        return paths;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        // fileExists follows links and rejects non-regular entries, so a link to a file is listed
        // and a link to a folder is not.
        if (maskMatches(mask, name) && fileExists(it.filePath()))
            names.append(name);
    }
    if (sorted) {
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            // Names equal after case folding, such as a.txt and A.txt, are ordered by their exact
            // UTF-8 bytes, so the order is total and repeatable.
            const QByteArray fa = a.toCaseFolded().toUtf8(), fb = b.toCaseFolded().toUtf8();
            if (fa != fb)
                return fa < fb;
            return a.toUtf8() < b.toUtf8();
        });
    }
    paths.reserve(names.size());
    for (const QString& name : names)
        paths.append(prefix + name);
    return paths;
}

QString programDir()
{
    {
        QMutexLocker lock(&programDirMutex());
        if (!programDirOverride().isEmpty())
            return programDirOverride();
    }
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(exe).absolutePath();
}

void setProgramDir(const QString& folder)
{
    QString clean = folder;
    // Trailing slashes are dropped but a lone slash is kept: "/tmp/" becomes "/tmp" and "/" stays
    // "/".
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    QMutexLocker lock(&programDirMutex());
    programDirOverride() = clean;
}

} // namespace platform
