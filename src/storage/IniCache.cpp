#include "storage/IniCache.h"

#include "storage/StorageError.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <optional>

#include <cerrno>
#include <ctime>
#include <sys/stat.h>

namespace storage {

namespace {

struct Stamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    bool operator==(const Stamp&) const = default;
};

// nullopt when stat fails for another reason than a missing file (the read then reports it).
std::optional<Stamp> stampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? std::optional<Stamp>(Stamp{}) : std::nullopt;
    return Stamp{true,
                 st.st_dev,
                 st.st_ino,
                 st.st_size,
                 qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                 qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// A file changed again within the time stamps' granularity can keep its stamp; a model read from a file
// that changed this shortly before the read is used once only. The model of an own write is known.
constexpr qint64 kStampWindowNs = 2'000'000'000;

qint64 nowNs()
{
    timespec t {};
    clock_gettime(CLOCK_REALTIME, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Entry {
    Stamp stamp;
    platform::IniFile ini;
    bool ownWrite = false;
    qint64 readAtNs = 0;

    bool holds(const Stamp& now) const
    {
        return stamp == now && (ownWrite || !stamp.exists || stamp.mtimeNs + kStampWindowNs <= readAtNs);
    }
};

QMutex& cacheMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, Entry>& cache()
{
    static QHash<QString, Entry> entries;
    return entries;
}

} // namespace

platform::IniFile cachedIni(const QString& path)
{
    QMutexLocker lock(&cacheMutex());
    const std::optional<Stamp> stamp = stampOf(path);
    if (stamp) {
        const auto it = cache().constFind(path);
        if (it != cache().cend() && it->holds(*stamp))
            return it->ini;
    }
    platform::IniFile ini;
    QString error;
    if (!platform::IniFile::load(path, ini, &error)) {
        cache().remove(path);
        throw FileError(error);
    }
    // The stamp from before the read: a change while reading is seen at the next access.
    if (stamp)
        cache().insert(path, Entry{*stamp, ini, false, nowNs()});
    return ini;
}

void saveCachedIni(const QString& path, const platform::IniFile& ini)
{
    QMutexLocker lock(&cacheMutex());
    QString error;
    if (!ini.save(path, &error)) {
        cache().remove(path);
        throw FileError(error);
    }
    const std::optional<Stamp> stamp = stampOf(path);
    if (stamp && stamp->exists)
        cache().insert(path, Entry{*stamp, ini, true, nowNs()});
    else
        cache().remove(path);
}

} // namespace storage
