#include "storage/NoteBatch.h"

#include "storage/MainPaths.h"
#include "storage/PendingTextFile.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"

#include <QFile>

namespace storage {

NoteBatch::NoteBatch()
    : m_inUse(fileIdsInUse()),
      m_sync(std::make_unique<platform::FileSystemSync>(QStringList{mainPaths().dataDir, mainPaths().backupDir}))
{
}

NoteBatch::~NoteBatch() = default;

QString NoteBatch::newId() { return NewFileId(m_inUse); }

void NoteBatch::sync() const
{
    QString error;
    if (!m_sync->sync(&error))
        throw FileError(error);
}

namespace {

// A batch's file removed; a pending text a merge pass has taken already becomes its deletion marker.
void discardFile(const QString& path)
{
    if (QFile::remove(path) || !path.endsWith(QLatin1String(kPendingSuffix), Qt::CaseInsensitive) ||
        QFile::exists(path))
        return;
    try {
        PendingTextFile::writeDeletionMarker(path);
    } catch (const StorageError&) {
        // The text stays findable until the note's id is used again; nothing names the note.
    }
}

} // namespace

void NoteBatch::discard()
{
    for (const QString& path : std::as_const(m_files))
        discardFile(path);
    m_files.clear();
}

void NoteBatch::discard(const QStringList& files)
{
    for (const QString& path : files) {
        m_files.removeOne(path);
        discardFile(path);
    }
}

} // namespace storage
