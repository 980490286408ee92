#pragma once
// Whole-file writes that leave either the old file or the new one, never a torn one:
// the bytes go to a temporary file in the same folder, which is then renamed over the target.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// Synced: the new file is on disk when the call returns. Deferred: the rename is done but the data may
// still be in the page cache until syncFiles() is called on it (batches make many files durable once).
enum class Durability { Synced, Deferred };

bool writeFileAtomic(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                     Durability durability = Durability::Synced);

// Makes files written with Durability::Deferred durable: each file's data, then their folders.
bool syncFiles(const QStringList& paths, QString* error = nullptr);

// Reads a whole file. Missing is told apart from unreadable.
enum class ReadStatus { Ok, Missing, Unreadable };
ReadStatus readWholeFile(const QString& path, QByteArray& out, QString* error = nullptr);

} // namespace platform
