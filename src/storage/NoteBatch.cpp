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

void NoteBatch::discard()
{
    for (const QString& path : std::as_const(m_files)) {
        if (QFile::remove(path) || !path.endsWith(QLatin1String(kPendingSuffix), Qt::CaseInsensitive) ||
            QFile::exists(path))
            continue;
        try {
            PendingTextFile::writeDeletionMarker(path);
        } catch (const StorageError&) {
            // The text stays findable until the note's id is used again; nothing names the note.
        }
    }
    m_files.clear();
}

} // namespace storage
