/*
 * Keeps a process-wide table of the archives this process wrote, keyed by the cleaned path. Each
 * entry holds the file's identity (its stamp plus its change time in nanoseconds) and the piece
 * table as it stood right after the write. rememberWrittenArchive records or drops an entry. A
 * WrittenArchiveCheck takes the identity before a read; holds then requires the file to be
 * unchanged after the read and to match the remembered identity, and the piece table read must
 * equal the remembered bytes. One mutex guards the table.
 */
#include "search/WrittenArchives.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <mutex>
#include <sys/stat.h>

namespace search {
namespace {

using Identity = WrittenArchiveCheck::Identity;

struct Written {
    Identity identity;
    QByteArray pieceTable;
};

std::mutex writtenMutex;
QHash<QString, Written>& written()
{
    static QHash<QString, Written> table;
    return table;
}

QString keyOf(const QString& archivePath) { return QDir::cleanPath(archivePath); }

std::optional<Identity> identityOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    // The change time is folded into one count of nanoseconds: 2 s and 5 ns give 2000000005.
    return Identity{FileStamp::ofStat(st), qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

} // namespace

void rememberWrittenArchive(const QString& archivePath, const QByteArray& pieceTable)
{
    const std::optional<Identity> identity = identityOf(archivePath);
    std::lock_guard lock(writtenMutex);
    // A file that cannot be stat'ed is forgotten rather than kept with an old identity, so a later
    // check of that path fails.
    if (identity)
        written().insert(keyOf(archivePath), {*identity, pieceTable});
    else
        written().remove(keyOf(archivePath));
}

WrittenArchiveCheck::WrittenArchiveCheck(QString archivePath)
    : m_path(std::move(archivePath)), m_before(identityOf(m_path))
{
}

bool WrittenArchiveCheck::holds(const QByteArray& pieceTable) const
{
    // No identity before the read (stat failed), or a different one now, means the read may have
    // seen another file.
    if (!m_before || identityOf(m_path) != m_before)
        return false;
    std::lock_guard lock(writtenMutex);
    const auto it = written().constFind(keyOf(m_path));
    return it != written().cend() && it->identity == *m_before && it->pieceTable == pieceTable;
}

} // namespace search
