#pragma once
// File helpers shared by the GUI thread and the worker: sizes as text, forced deletes, folder listings,
// system folders, and the storage layer's existence test.
#include <QString>
#include <QStringList>

namespace storage {

// Mode 0: the size in bytes as decimal text; "0" when the file is missing, empty or its size cannot be read
// (only the low 32 bits count; 4294967295 counts as 0). Mode 1: the size through FormatSize.
QString FileSizeText(int mode, const QString& path);

// "0B" for 0 or 4294967295; below 1024 "<n>B"; below 1048576 "<n/1024 with 2 decimals>KB"; else MB.
// The decimal separator is the default locale's.
QString FormatSize(double bytes);

// Deletes a file after giving it plain attributes; true when the file was missing or is deleted.
bool DeleteFileForced(const QString& path);

// Deletes a library's tree file, then its text archive (a file already missing counts as deleted). Throws
// FileError for the first that cannot be deleted, which stays with what follows it.
void DeleteLibraryFiles(const QString& libraryId);

// Clears list, then adds folder + name of every file (no folders) of folder whose name matches mask
// (letter case ignored). sort 1 sorts without letter case in the locale's order. On the GUI thread it lets
// waiting events run once per entry; on any other thread it does not.
void ListFiles(const QString& folder, QStringList& list, const QString& mask, int sort);

// System folders: 1 temp (with closing "/"), 2 and 3 the folder of system programs, 11 "", 21 the cache,
// 22 the autostart folder, any other code above 10 the desktop ("0" when it cannot be found);
// 0 and below and 4-10 give "".
QString GetFolderPath(int code);

// The existence test of stored files: Absent when missing or zero-length (nothing stored), Unreadable when
// something is there that cannot be read (a folder in its place, a size or open that fails).
enum class StoredFileState { Absent, Present, Unreadable };
StoredFileState storedFileState(const QString& path);

} // namespace storage
