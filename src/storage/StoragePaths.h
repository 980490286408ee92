#pragma once
// Paths of the files named by ids, in the main window's data folders. Each checks its ids first
// (18 ASCII digits) and throws InvalidIdError otherwise, so no path is built from anything else.
#include <QString>

namespace storage {

inline constexpr char kArchiveSuffix[] = ".KUU";     // note archives, tree files, the catalogue
inline constexpr char kPendingSuffix[] = ".BUN";     // pending texts
inline constexpr char kTextArchiveSuffix[] = ".BUU"; // text archives
inline constexpr char kNoteEntrySuffix[] = ".WEE";   // the entry of a note archive

QString noteArchivePath(const QString& noteId);                         // <data>/<note>.KUU
QString libraryTreePath(const QString& libraryId);                      // <data>/<lib>.KUU
QString pendingTextPath(const QString& libraryId, const QString& noteId); // <backup>/<lib>-<note>.BUN
QString textArchivePath(const QString& libraryId);                      // <backup>/<lib>.BUU

} // namespace storage
