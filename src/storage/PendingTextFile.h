#pragma once
// PendingTextFile: <backup>/<lib id>-<note id>.BUN, a note's plain text in UTF-8 waiting for the text
// merge worker. A zero-length file marks a note whose text leaves the search data.
//
// Every write goes to "<name>.tmp" (which the worker's "*.BUN" mask never matches) and is then renamed
// over the file, so a pass never reads a half-written text or mistakes one for the deletion marker.
#include "platform/core/AtomicFile.h"

#include <QByteArray>
#include <QString>

namespace storage {

class PendingTextFile {
public:
    // The text of a save: the body text's bytes as given (no byte-order mark); "" gives the marker.
    static QByteArray savedContent(const QByteArray& bodyUtf8) { return bodyUtf8; }
    // The text of a new note: EF BB BF, then every line (split at CR, LF, CR LF) followed by CR LF.
    static QByteArray createdContent(const QString& text);

    static QString tempPath(const QString& path); // path + ".tmp"
    // Writes bytes to path atomically; FileError when it cannot be written (the old file kept).
    // Deferred: renamed without waiting for the disk; a later platform::syncFiles makes it durable.
    static void write(const QString& path, const QByteArray& bytes,
                      platform::Durability durability = platform::Durability::Synced);
    static void writeDeletionMarker(const QString& path) { write(path, QByteArray()); }
};

} // namespace storage
