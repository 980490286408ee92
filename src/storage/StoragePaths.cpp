/*
 * Builds the paths of id-named files by joining a main-window folder, the ids and a suffix, and
 * checks every id before any text is joined.
 */
#include "storage/StoragePaths.h"

#include "storage/FileId.h"
#include "storage/MainPaths.h"

namespace storage {

QString noteArchivePath(const QString& noteId)
{
    requireFileId(noteId, IdOf::Note);
    // No separator is added between the folder and the id.
    return mainPaths().dataDir + noteId + QLatin1String(kArchiveSuffix);
}

QString libraryTreePath(const QString& libraryId)
{
    requireFileId(libraryId, IdOf::Library);
    return mainPaths().dataDir + libraryId + QLatin1String(kArchiveSuffix);
}

QString pendingTextPath(const QString& libraryId, const QString& noteId)
{
    requireFileId(libraryId, IdOf::Library);
    requireFileId(noteId, IdOf::Note);
    // The library id comes first, then the note id, joined by a hyphen.
    return mainPaths().backupDir + libraryId + u'-' + noteId + QLatin1String(kPendingSuffix);
}

QString textArchivePath(const QString& libraryId)
{
    requireFileId(libraryId, IdOf::Library);
    return mainPaths().backupDir + libraryId + QLatin1String(kTextArchiveSuffix);
}

} // namespace storage
