#include "platform/core/AtomicFile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool writeFileAtomic(const QString& path, const QByteArray& bytes, QString* error, Durability)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Cannot create \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    // Flushing before the commit reports a full disk with its own reason.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool syncFiles(const QStringList& paths, QString* error)
{
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || ::fdatasync(file.handle()) != 0) {
            if (error)
                *error = QStringLiteral("Cannot write \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    return true;
}

ReadStatus readWholeFile(const QString& path, QByteArray& out, QString* error)
{
    out.clear();
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) {
            if (error)
                *error = QStringLiteral("\"%1\" does not exist").arg(path);
            return ReadStatus::Missing;
        }
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(err)));
        return ReadStatus::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": not a regular file").arg(path);
        return ReadStatus::Unreadable;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString());
        return ReadStatus::Unreadable;
    }
    out = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString());
        out.clear();
        return ReadStatus::Unreadable;
    }
    return ReadStatus::Ok;
}

} // namespace platform
