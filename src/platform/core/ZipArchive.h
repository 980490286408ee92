#pragma once
// In-memory ZIP archives over libzip: deflated entries, read and written as byte arrays.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace platform {

struct ZipEntry {
    QString name; // UTF-8 in the archive
    QByteArray data;
};

enum class ZipError {
    None,
    NotZip,       // the bytes are no ZIP archive at all (empty, wrong signature, truncated directory)
    DamagedEntry, // the directory reads but an entry does not decompress or fails its CRC
    NoSuchEntry,  // the entry asked for is not in the archive
    WriteFailed,
};

struct ZipReadResult {
    ZipError error = ZipError::None;
    QString message;          // for the user; empty when error is None
    QList<ZipEntry> entries;  // in archive order
    bool ok() const { return error == ZipError::None; }
};

// Entries that inflate to more than 512 MiB (one or all together), or to another length than the
// directory declares, are DamagedEntry; so are encrypted entries and unknown methods.
// All entries of an archive.
ZipReadResult readZip(const QByteArray& archive);
// One entry by exact name (NoSuchEntry when missing).
ZipReadResult readZipEntry(const QByteArray& archive, const QString& name);
// A new archive with the entries in the given order, each deflated. Empty result only on failure.
QByteArray writeZip(const QList<ZipEntry>& entries, QString* error = nullptr);

} // namespace platform
