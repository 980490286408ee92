#pragma once
// Whole-file writes that leave either the old file or the new one, never a torn one:
// the bytes go to a temporary file in the same folder, which is then renamed over the target.
// A write counts as done only when writing, syncing and closing the temporary file all succeeded,
// the rename succeeded, and (Synced) the folder was synced; anything else is reported as failed, and
// leaves the old file (or no file) in place: also when only the folder sync after the rename failed.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// Synced: the new file is on disk when the call returns. Deferred: the rename is done but the data may
// still be in the page cache until syncFiles() is called on it (batches make many files durable once).
enum class Durability { Synced, Deferred };

// A path that is a symbolic link is written where the link points (the link stays).
bool writeFileAtomic(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                     Durability durability = Durability::Synced);

// The same sequence through a temporary name the caller fixes (in the target's folder). A file left
// under that name by an earlier write is replaced; a link at path is replaced, not followed.
bool writeFileAtomicVia(const QString& path, const QString& tempPath, const QByteArray& bytes,
                        QString* error = nullptr, Durability durability = Durability::Synced);

// The same for bytes that are made as they are written: `produce` puts them through `put(offset, bytes)`
// (mostly one part after the other; a part put again replaces what stood there) and gives false, with its
// reason, to abandon the write. Nothing but the new file is touched until it is whole. `beforeReplace`,
// when given, is asked once the new file is written, synced and closed, right before it replaces the old
// one: false, with its reason, abandons the write there (work the write waits for runs meanwhile).
using PutBytes = std::function<bool(qint64 offset, QByteArrayView bytes)>;
using ReplaceGate = std::function<bool(QString* why)>;
bool writeFileAtomicStreamed(const QString& path, const std::function<bool(const PutBytes& put, QString* why)>& produce,
                             QString* error = nullptr, Durability durability = Durability::Synced,
                             const ReplaceGate& beforeReplace = {});

// Makes files written with Durability::Deferred durable: each file's data, then their folders.
bool syncFiles(const QStringList& paths, QString* error = nullptr);

// Syncs the folders that hold these paths, each once: renames and removals in them become durable.
bool syncFoldersOf(const QStringList& paths, QString* error = nullptr);

// A second name for the file at path (a hard link beside it, under one of the temporary names below),
// so that the file can be put back by a rename once it has been replaced: no room is needed for that.
// "" when none can be had (no file there, or a file system without hard links). The caller removes the
// name; the next start removes it if the program dies first.
QString linkSecondName(const QString& path);

// writeFileAtomic's temporary names: ".<target name>.qysave-<6 letters or digits>".
bool isAtomicTempName(const QString& fileName);

// Reads a whole file. Missing is told apart from unreadable.
enum class ReadStatus { Ok, Missing, Unreadable };
ReadStatus readWholeFile(const QString& path, QByteArray& out, QString* error = nullptr);

} // namespace platform
