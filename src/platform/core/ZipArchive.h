#pragma once
// In-memory ZIP archives over libzip: deflated entries, read and written as byte arrays.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>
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
// A new archive with the entries in the given order, each deflated at kDeflateLevel. Empty result only on
// failure.
QByteArray writeZip(const QList<ZipEntry>& entries, QString* error = nullptr);

// zlib's level 6: note pages come out as small as at 9 (within 0.1 %) and no slower (bench/search_archive_levels).
inline constexpr int kDeflateLevel = 6;

// Entry data that is a raw deflate stream already, in pieces written one after the other.
struct ZipDeflatedData {
    QList<QByteArrayView> pieces; // must outlive the write
    qint64 size = 0;              // inflated
    quint32 crc = 0;              // CRC-32 of the inflated data
};

struct ZipExtraField {
    quint16 id = 0; // 0: none
    QByteArray data;
};

struct ZipWriteEntry {
    QString name;
    QByteArray data;                         // deflated by the writer at `level`,
    std::optional<ZipDeflatedData> deflated; // unless the data comes deflated already
    int level = kDeflateLevel;
    ZipExtraField extra;                     // kept in the central directory
};
QByteArray writeZipEntries(const QList<ZipWriteEntry>& entries, QString* error = nullptr);

// Where a streamed archive goes: bytes put at their offset, mostly one after the other; a header may be
// put again once its sizes are known. False stops the write.
using ZipPut = std::function<bool(qint64 offset, QByteArrayView bytes)>;
// The archive writeZipEntries makes, put part by part instead of held whole. False, with the reason, when
// it cannot be made or a put failed.
bool writeZipEntriesTo(const QList<ZipWriteEntry>& entries, const ZipPut& put, QString* error = nullptr);

// One entry as stored: its deflate data (not inflated), sizes, CRC and one extra field of the central
// directory. Only deflated and stored entries are read.
struct ZipRawEntry {
    ZipError error = ZipError::None;
    QString message;
    quint16 method = 0;  // 8: deflate, 0: stored
    QByteArray stored;   // the entry's data as it stands in the archive
    qint64 size = 0;     // inflated, as the directory declares
    quint32 crc = 0;
    QByteArray extra;    // the extra field asked for; empty when there is none
    qint64 dataOffset = -1; // locateZipEntryRaw: where the data stands in the archive; -1 when in `stored`
    qint64 storedSize = 0;  // bytes of data as stored
    bool ok() const { return error == ZipError::None; }
    // The data as stored, in `stored` or in the archive it was located in.
    QByteArrayView data(const QByteArray& archive) const
    {
        return dataOffset < 0 ? QByteArrayView(stored) : QByteArrayView(archive).sliced(dataOffset, storedSize);
    }
};
ZipRawEntry readZipEntryRaw(const QByteArray& archive, const QString& name, quint16 extraId);
// The same without copying the data: dataOffset tells where it stands in the archive, which the directory
// and the entry's local header agree on. An entry that cannot be placed so is read as readZipEntryRaw does.
ZipRawEntry locateZipEntryRaw(const QByteArray& archive, const QString& name, quint16 extraId);

} // namespace platform
