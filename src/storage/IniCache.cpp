#include "storage/IniCache.h"

#include "platform/core/AtomicFile.h"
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

// A file changed again within the time stamps' granularity can keep its stamp (and its size). A model
// holds without a look at the bytes only when it was read at least this long after the file's last
// change; until then each access reads the bytes again and compares them with those the model was made
// from (a read, not a parse). The program's own write counts as such a change, since another program's
// edit made in the same second keeps the stamp of that write.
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
    qint64 readAtNs = 0;
    QByteArray bytes; // what the model was made from, while the stamp alone does not prove it

    bool settled() const { return !stamp.exists || stamp.mtimeNs + kStampWindowNs <= readAtNs; }
};

// The entry for a model just made from bytes whose stamp is known.
Entry entryFor(const Stamp& stamp, const platform::IniFile& ini, const QByteArray& bytes)
{
    Entry entry{stamp, ini, nowNs(), QByteArray()};
    if (!entry.settled())
        entry.bytes = bytes;
    return entry;
}

// The cached model when the file still holds what it was made from: the same stamp and, within the
// window, the same bytes (read again, compared, not parsed). Settles once the window has passed.
std::optional<platform::IniFile> heldModel(Entry& entry, const Stamp& now, const QString& path)
{
    if (!(entry.stamp == now))
        return std::nullopt;
    if (entry.settled())
        return entry.ini;
    const qint64 at = nowNs();
    QByteArray bytes;
    if (platform::readWholeFile(path, bytes) != platform::ReadStatus::Ok || bytes != entry.bytes)
        return std::nullopt;
    if (entry.stamp.mtimeNs + kStampWindowNs <= at) {
        entry.readAtNs = at;
        entry.bytes = QByteArray();
    }
    return entry.ini;
}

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
        const auto it = cache().find(path);
        if (it != cache().end())
            if (std::optional<platform::IniFile> held = heldModel(*it, *stamp, path))
                return *held;
    }
    QByteArray bytes;
    QString error;
    platform::IniFile ini;
    if (!platform::IniFile::load(path, ini, &error, &bytes)) {
        cache().remove(path);
        throw FileError(error);
    }
    // The stamp from before the read: a change while reading is seen at the next access.
    if (stamp)
        cache().insert(path, entryFor(*stamp, ini, bytes));
    else
        cache().remove(path);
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
        cache().insert(path, entryFor(*stamp, ini, ini.toBytes()));
    else
        cache().remove(path);
}

} // namespace storage
