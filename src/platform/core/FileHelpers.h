#pragma once
// File helpers: size, attributes, forced delete, move and replace, listing by mask.
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// The size in bytes; nullopt when the file is missing or its size cannot be read.
std::optional<qint64> fileSize(const QString& path);
bool fileExists(const QString& path); // a regular file (not a folder)

// A file that is there and must not be replaced: its mode lets nobody write it (the read-only attribute),
// or this process may not write it. The folder's permissions, which a replacing rename needs, do not count.
bool isReadOnlyFile(const QString& path);
// Gives the owner write permission back (the counterpart of clearing read-only attributes).
bool clearAttributes(const QString& path);
// Deletes a file after clearing its attributes; true when the file is gone afterwards.
bool deleteFileForced(const QString& path);
// Deletes a file as it stands: a read-only one (without the owner's write permission) stays, as do a
// folder and a missing file; true when it was deleted.
bool deleteFile(const QString& path);
// Renames from over to (replacing it) in one step where both lie on one file system; false on failure.
bool moveReplace(const QString& from, const QString& to, QString* error = nullptr);

// Regular files of folder whose names match mask (without letter case), as full paths.
// sorted = true sorts by name (byte order of the UTF-8 name, letter case ignored).
QStringList listFiles(const QString& folder, const QString& mask, bool sorted = false);

// The folder of the running program, no trailing separator. In-process tests set it with setProgramDir.
QString programDir();
void setProgramDir(const QString& folder); // empty = the running program's folder again

} // namespace platform
