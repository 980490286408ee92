#include "RuntimeDir.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kMaxReadableName = 80; // keeps socket paths well under the 108 bytes of sun_path

// Makes the folder if missing and checks it: a real folder of ours, then mode 0700.
bool usableDir(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false; // a link, or not a folder
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (ok && (st.st_mode & 0077) != 0)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

} // namespace

QString runtimeDir()
{
    const QString overridden = qEnvironmentVariable("QUILLORY_RUNTIME_DIR");
    if (!overridden.isEmpty())
        return usableDir(overridden) ? overridden : QString();

    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && xdg.startsWith(QLatin1Char('/'))) {
        const QString dir = xdg + QStringLiteral("/quillory");
        if (usableDir(dir))
            return dir;
    }
    const QString tmp = QStringLiteral("/tmp/quillory-%1").arg(::geteuid());
    return usableDir(tmp) ? tmp : QString();
}

QString runtimeEntryName(const QString& prefix, const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    const QByteArray encoded = utf8.toPercentEncoding(QByteArray(), QByteArray(".~"));
    // "." and "~" are encoded too, so a readable name can neither be a dot name nor look like a hashed one.
    if (encoded.size() <= kMaxReadableName)
        return prefix + QString::fromLatin1(encoded);
    return prefix + QLatin1Char('~')
           + QString::fromLatin1(QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).toHex());
}

} // namespace platform
