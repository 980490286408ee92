/*
 * Reads and writes ZIP archives held in memory through libzip. Reading opens the bytes as a
 * borrowed buffer source, checks the sizes the central directory declares against a shared 512 MiB
 * budget before inflating, then reads every entry (or the one named) and checks that each comes
 * out at exactly its declared length. Writing adds plain entries for libzip to deflate, or already
 * deflated streams handed over by a callback source. The finished archive is then read back from a
 * kept buffer source, or streamed part by part to a ZipPut callback. Raw reading gives an entry's
 * stored data, sizes, CRC and one extra field, copied or located in place by walking the end
 * record, directory record and local header.
 */
#include "platform/core/ZipArchive.h"

#include "platform/core/ZipErrorText.h"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace platform {

namespace {

// No archive of the system comes near this: an archive that inflates to more, in one entry or in all
// together (entries may share their compressed data), is taken as damaged.
constexpr qint64 kMaxInflated = 512LL * 1024 * 1024;

// zip_discard closes an archive opened for reading without writing anything back.
struct ArchiveCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using FilePtr = std::unique_ptr<zip_file_t, FileCloser>;

// Every error path returns a fresh result, so entries gathered before the error are dropped with
// it.
ZipReadResult failure(ZipError error, const QString& message)
{
    ZipReadResult result;
    result.error = error;
    result.message = message;
    return result;
}

// Opens the bytes as an archive; the bytes must outlive the archive.
ArchivePtr openArchive(const QByteArray& archive, ZipReadResult& result)
{
    // An empty array is refused before libzip sees it, with its own message instead of libzip's
    // reason.
    if (archive.isEmpty()) {
        result = failure(ZipError::NotZip, QStringLiteral("数据不是 ZIP 压缩包 (它是空的)。"));
        return {};
    }
    zip_error_t error;
    zip_error_init(&error);
    // The buffer source borrows the bytes without copying them, and the 0 means libzip never frees
    // them; this is why the bytes must outlive the archive.
    zip_source_t* source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    if (!source) {
        result = failure(ZipError::NotZip, QStringLiteral("无法打开 ZIP 压缩包：%1").arg(zipReason(&error)));
        zip_error_fini(&error);
        return {};
    }
    zip_t* za = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!za) {
        // When the open fails, the source still belongs to the caller and is freed here; on
        // success the archive owns it.
        zip_source_free(source);
        result = failure(ZipError::NotZip, QStringLiteral("数据不是可读的 ZIP 压缩包：%1").arg(zipReason(&error)));
        zip_error_fini(&error);
        return {};
    }
    zip_error_fini(&error);
    return ArchivePtr(za);
}

// budget: the bytes the archive may still inflate to; reduced by what this entry holds.
bool readEntryData(zip_t* za, zip_uint64_t index, const QString& name, QByteArray& data, qint64& budget,
                   ZipReadResult& result)
{
    // damaged fills result and returns false, so each check below ends in a single return.
    auto damaged = [&](const QString& why) {
        result = failure(ZipError::DamagedEntry, QStringLiteral("ZIP 压缩包的条目 “%1” 已损坏：%2").arg(name, why));
        return false;
    };
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) != 0)
        return damaged(zipReason(za));
    // The declared size is checked before the entry is opened. An entry declaring 600 MiB against
    // a fresh 512 MiB budget fails without a byte being inflated.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(budget))
        return damaged(QStringLiteral("大小不合理"));

    FilePtr file(zip_fopen_index(za, index, 0));
    if (!file)
        return damaged(zipReason(za));

    if (st.valid & ZIP_STAT_SIZE) {
        // One read straight into a buffer of the declared size; one byte more must find the end (which is
        // also where the CRC is checked). A lying size cannot make us hold more than it says.
        data = QByteArray(qsizetype(st.size), Qt::Uninitialized);
        // A count below the declared size means the stream ended early.
        const zip_int64_t n = zip_fread(file.get(), data.data(), st.size);
        if (n < 0)
            return damaged(zipReason(file.get()));
        if (zip_uint64_t(n) != st.size)
            return damaged(QStringLiteral("比目录所记的短"));
        char more;
        const zip_int64_t past = zip_fread(file.get(), &more, 1);
        if (past < 0)
            return damaged(zipReason(file.get()));
        if (past > 0)
            return damaged(QStringLiteral("比目录所记的长"));
    } else {
        // Without a declared size, the entry is inflated in 64 KiB chunks. The running total is
        // checked against the budget before each append, so growth stops at the limit.
        data.clear();
        char buffer[64 * 1024];
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0)
                return damaged(zipReason(file.get()));
            if (n == 0)
                break;
            if (data.size() + n > budget)
                return damaged(QStringLiteral("大小不合理"));
            data.append(buffer, qsizetype(n));
        }
    }
    // Only bytes actually read are charged, so the total over all entries stays within
    // kMaxInflated even when entries share compressed data.
    budget -= data.size();
    return true;
}

QString entryName(zip_t* za, zip_uint64_t index)
{
    // ZIP_FL_ENC_GUESS lets libzip convert a name not flagged as UTF-8 when it can; a name libzip
    // cannot give comes back as an empty QString.
    const char* raw = zip_get_name(za, index, ZIP_FL_ENC_GUESS);
    return raw ? QString::fromUtf8(raw) : QString();
}

// only is null to read every entry. Otherwise only the first entry whose name equals *only
// exactly, letter case included, is read, and the search stops there.
ZipReadResult readEntries(const QByteArray& archive, const QString* only)
{
    ZipReadResult result;
    ArchivePtr za = openArchive(archive, result);
    if (!za)
        return result;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    qint64 budget = kMaxInflated;
    // The sizes the directory declares are checked before anything is inflated.
    if (!only) {
        // Each declared size is clamped to one byte above the limit before it is added, so a huge
        // 64-bit size cannot overflow the sum. Two entries declaring 300 MiB each make 600 MiB,
        // which fails at the second, and that entry is named.
        qint64 declared = 0;
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
                continue; // found again when the entry is read
            declared += qint64(qMin<zip_uint64_t>(st.size, zip_uint64_t(kMaxInflated) + 1));
            if (declared > kMaxInflated)
                return failure(ZipError::DamagedEntry,
                               QStringLiteral("ZIP 压缩包的条目 “%1” 已损坏：大小不合理")
                                   .arg(entryName(za.get(), zip_uint64_t(i))));
        }
    }
    // The budget is shared by every entry read in this loop; readEntryData lowers it entry by
    // entry.
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = entryName(za.get(), zip_uint64_t(i));
        if (only && name != *only)
            continue;
        ZipEntry entry{name, {}};
        // On failure readEntryData has already put the error into result, replacing any entries
        // appended so far.
        if (!readEntryData(za.get(), zip_uint64_t(i), name, entry.data, budget, result))
            return result;
        result.entries.append(std::move(entry));
        if (only)
            return result;
    }
    // Reaching this point with a name means that no entry matched it.
    if (only)
        return failure(ZipError::NoSuchEntry, QStringLiteral("ZIP 压缩包中没有条目 “%1”。").arg(*only));
    return result;
}

} // namespace

ZipReadResult readZip(const QByteArray& archive)
{
    return readEntries(archive, nullptr);
}

ZipReadResult readZipEntry(const QByteArray& archive, const QString& name)
{
    return readEntries(archive, &name);
}

// Each entry becomes a ZipWriteEntry with no deflated data, the default level and no extra field,
// so libzip deflates every one.
QByteArray writeZip(const QList<ZipEntry>& entries, QString* error)
{
    QList<ZipWriteEntry> write;
    write.reserve(entries.size());
    for (const ZipEntry& e : entries)
        write.append(ZipWriteEntry{e.name, e.data, std::nullopt, kDeflateLevel, {}});
    return writeZipEntries(write, error);
}

namespace {

// A source that hands libzip deflate data as it is, with the sizes and CRC it declares.
class DeflatedSource {
public:
    // The sum of the piece sizes is what STAT declares as the compressed size.
    explicit DeflatedSource(const ZipDeflatedData& data) : m_data(data)
    {
        for (const QByteArrayView& p : data.pieces)
            m_stored += p.size();
    }

    // state is the DeflatedSource registered with zip_source_function.
    static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        return static_cast<DeflatedSource*>(state)->handle(data, len, cmd);
    }

private:
    zip_int64_t handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        switch (cmd) {
        // OPEN rewinds to the first piece, so the stream can be read again from its start.
        case ZIP_SOURCE_OPEN:
            m_piece = 0;
            m_at = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            zip_uint64_t done = 0;
            char* out = static_cast<char*>(data);
            // READ copies across piece boundaries until len is filled or the pieces run out;
            // returning 0 ends the stream. With pieces of 3 and 5 bytes and len 4, it copies 3 and
            // then 1, leaving m_piece 1 and m_at 1.
            while (done < len && m_piece < m_data.pieces.size()) {
                const QByteArrayView& p = m_data.pieces.at(m_piece);
                const zip_uint64_t n = qMin<zip_uint64_t>(len - done, zip_uint64_t(p.size() - m_at));
                memcpy(out + done, p.data() + m_at, n);
                done += n;
                m_at += qsizetype(n);
                if (m_at == p.size()) {
                    ++m_piece;
                    m_at = 0;
                }
            }
            return zip_int64_t(done);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        // STAT declares the data as deflate with its inflated size and CRC, so libzip takes the
        // stream as compressed data instead of compressing it.
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC
                        | ZIP_STAT_MTIME | ZIP_STAT_ENCRYPTION_METHOD;
            st->size = zip_uint64_t(m_data.size);
            st->comp_size = zip_uint64_t(m_stored);
            st->comp_method = ZIP_CM_DEFLATE;
            st->encryption_method = ZIP_EM_NONE;
            st->crc = m_data.crc;
            st->mtime = m_mtime;
            return sizeof(*st);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_error, data, len);
        case ZIP_SOURCE_FREE:
            return 0;
        // Only these commands are announced; any other reaches default and fails with
        // ZIP_ER_OPNOTSUPP.
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    // A reference to the caller's data: the pieces are read during zip_close, so they must stay
    // valid until then.
    const ZipDeflatedData& m_data;
    qint64 m_stored = 0;
    qsizetype m_piece = 0;
    qsizetype m_at = 0;
    // Taken at construction, this is the modification time the entry is stamped with.
    time_t m_mtime = time(nullptr);
    zip_error_t m_error{};
};

// Entries too large for the format's readers; empty when every entry fits.
QString oversizedEntry(const QList<ZipWriteEntry>& entries)
{
    // A deflated entry is measured by its declared inflated size and a plain one by its bytes,
    // against the same limit that reading applies. Only the first oversized entry is named.
    for (const ZipWriteEntry& entry : entries) {
        const qint64 size = entry.deflated ? entry.deflated->size : entry.data.size();
        if (size > kMaxInflated)
            return QStringLiteral("\"%1\" is too large").arg(entry.name);
    }
    return {};
}

// Adds the entries to an archive being written; the reason when one cannot be added. The sources of
// deflated data are read from until the archive is closed.
QString addEntries(zip_t* za, const QList<ZipWriteEntry>& entries,
                   std::vector<std::unique_ptr<DeflatedSource>>& deflatedSources)
{
    for (const ZipWriteEntry& entry : entries) {
        zip_source_t* data = nullptr;
        if (entry.deflated) {
            // Each DeflatedSource is kept in deflatedSources because libzip calls it from
            // zip_close, after this function has returned.
            deflatedSources.push_back(std::make_unique<DeflatedSource>(*entry.deflated));
            data = zip_source_function(za, &DeflatedSource::callback, deflatedSources.back().get());
        } else {
            // The buffer source borrows entry.data without freeing it, so the entries must stay
            // alive until the archive is closed.
            data = zip_source_buffer(za, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        }
        if (!data)
            return zipReason(za);
        const QByteArray name = entry.name.toUtf8();
        const zip_int64_t index = zip_file_add(za, name.constData(), data, ZIP_FL_ENC_UTF_8);
        // zip_file_add did not take the source, so it is freed here; once an entry is added, the
        // archive owns its source.
        if (index < 0) {
            const QString why = QStringLiteral("\"%1\": %2").arg(entry.name, zipReason(za));
            zip_source_free(data);
            return why;
        }
        // Deflated entries take their method from their source's STAT, so only plain entries are
        // set to deflate at their own level.
        if (!entry.deflated
            && zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(entry.level)) != 0)
            return zipReason(za);
        if (entry.extra.id != 0) {
            // The field's data plus its 4-byte id and length header must fit 16 bits, so the data
            // may be at most 65531 bytes.
            if (entry.extra.data.size() > 0xFFFF - 4)
                return QStringLiteral("“%1” 的附加字段过长").arg(entry.name);
            // ZIP_FL_CENTRAL writes the field into the central directory record only, not into the
            // local header.
            if (zip_file_extra_field_set(za, zip_uint64_t(index), entry.extra.id, ZIP_EXTRA_FIELD_NEW,
                                         reinterpret_cast<const zip_uint8_t*>(entry.extra.data.constData()),
                                         zip_uint16_t(entry.extra.data.size()), ZIP_FL_CENTRAL) != 0)
                return zipReason(za);
        }
    }
    return {};
}

// The archive libzip writes, handed on as it comes (a new archive: nothing is ever read back).
class PutTarget {
public:
    // A reference to the caller's ZipPut, which must outlive the write.
    explicit PutTarget(const ZipPut& put) : m_put(put) {}

    static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        return static_cast<PutTarget*>(state)->handle(data, len, cmd);
    }

private:
    zip_int64_t handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        switch (cmd) {
        case ZIP_SOURCE_STAT: // no archive there yet: it is created
            zip_error_set(&m_error, ZIP_ER_READ, ENOENT);
            return -1;
        case ZIP_SOURCE_BEGIN_WRITE:
            m_at = m_size = 0;
            return 0;
        // Each write goes to the current offset, and m_size keeps the highest end reached. After
        // 1000 bytes and a seek back to 0 to rewrite a 30-byte header, m_at is 30 and m_size stays
        // 1000.
        case ZIP_SOURCE_WRITE:
            if (!m_put(m_at, QByteArrayView(static_cast<const char*>(data), qsizetype(len)))) {
                zip_error_set(&m_error, ZIP_ER_WRITE, 0);
                return -1;
            }
            m_at += qint64(len);
            m_size = qMax(m_size, m_at);
            return zip_int64_t(len);
        case ZIP_SOURCE_SEEK_WRITE: {
            // The seek arguments are resolved against the current offset and size; a target out of
            // range sets m_error and fails.
            const zip_int64_t at = zip_source_seek_compute_offset(zip_uint64_t(m_at), zip_uint64_t(m_size), data, len, &m_error);
            if (at < 0)
                return -1;
            m_at = at;
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            return m_at;
        // Nothing is held back to commit or roll back, because every byte has already gone to put.
        case ZIP_SOURCE_COMMIT_WRITE:
        case ZIP_SOURCE_ROLLBACK_WRITE:
        case ZIP_SOURCE_REMOVE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_error, data, len);
        case ZIP_SOURCE_SUPPORTS:
            // This announces the write commands that are handled above.
            return ZIP_SOURCE_SUPPORTS_WRITABLE;
        default:
            zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    const ZipPut& m_put;
    qint64 m_at = 0;
    qint64 m_size = 0;
    zip_error_t m_error{};
};

} // namespace

QByteArray writeZipEntries(const QList<ZipWriteEntry>& entries, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("无法写入 ZIP 压缩包：%1").arg(why);
        return QByteArray();
    };
    if (entries.isEmpty()) {
        // libzip writes nothing for an archive without entries; the end record alone is a valid archive.
        QByteArray empty(22, '\0');
        // These 22 bytes are an end-of-central-directory record: the signature followed by zero
        // counts, sizes, offset and comment length.
        empty[0] = 'P';
        empty[1] = 'K';
        empty[2] = 5;
        empty[3] = 6;
        return empty;
    }
    if (const QString oversized = oversizedEntry(entries); !oversized.isEmpty())
        return fail(oversized);

    zip_error_t zerr;
    zip_error_init(&zerr);
    // An empty buffer source that libzip writes the whole archive into.
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    if (!target) {
        const QString why = zipReason(&zerr);
        zip_error_fini(&zerr);
        return fail(why);
    }
    // The extra reference keeps target alive after zip_close or zip_discard drops the archive's
    // reference, so the written bytes can be read back. Each path below frees it once more.
    zip_source_keep(target);
    zip_t* za = zip_open_from_source(target, ZIP_TRUNCATE, &zerr);
    if (!za) {
        const QString why = zipReason(&zerr);
        zip_error_fini(&zerr);
        // The open failed, so target still carries both references, and both are dropped.
        zip_source_free(target);
        zip_source_free(target);
        return fail(why);
    }
    zip_error_fini(&zerr);
    auto abandon = [&](const QString& why) {
        // zip_discard drops the archive's reference to target, and the free after it drops the
        // kept one.
        zip_discard(za);
        zip_source_free(target);
        return fail(why);
    };

    // Sources of deflated data read from these until the archive is closed.
    std::vector<std::unique_ptr<DeflatedSource>> deflatedSources;
    if (const QString why = addEntries(za, entries, deflatedSources); !why.isEmpty())
        return abandon(why);
    // zip_close writes the archive into target, reading each entry's source. If it fails, za is
    // still open and abandon discards it.
    if (zip_close(za) != 0)
        return abandon(zipReason(za));

    zip_stat_t st;
    zip_stat_init(&st);
    // Opened for reading, target yields the archive that zip_close wrote.
    if (zip_source_open(target) != 0) {
        const QString why = zipReason(zip_source_error(target));
        zip_source_free(target);
        return fail(why);
    }
    QByteArray out;
    // With a known size the buffer is allocated once; otherwise it starts at 64 KiB and doubles
    // whenever it is full.
    if (zip_source_stat(target, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
        out = QByteArray(qsizetype(st.size), Qt::Uninitialized);
    else
        out = QByteArray(64 * 1024, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        // With an exact size, the buffer is full after the last byte and doubles once more for the
        // read that returns 0; the resize after the loop cuts it back.
        if (filled == out.size())
            out.resize(out.size() * 2);
        const zip_int64_t n = zip_source_read(target, out.data() + filled, zip_uint64_t(out.size() - filled));
        if (n < 0) {
            const QString why = zipReason(zip_source_error(target));
            zip_source_close(target);
            zip_source_free(target);
            return fail(why);
        }
        if (n == 0)
            break;
        filled += qsizetype(n);
    }
    out.resize(filled);
    zip_source_close(target);
    zip_source_free(target);
    // An empty output is treated as a failure, so an empty result always means an error.
    if (out.isEmpty())
        return fail(QStringLiteral("没有生成数据"));
    return out;
}

bool writeZipEntriesTo(const QList<ZipWriteEntry>& entries, const ZipPut& put, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("无法写入 ZIP 压缩包：%1").arg(why);
        return false;
    };
    if (entries.isEmpty()) {
        // An empty list is written as the 22-byte end record from writeZipEntries, put at offset 0
        // in a single call.
        const QByteArray empty = writeZipEntries({}, error);
        return put(0, empty) || fail(QStringLiteral("数据未能写入"));
    }
    if (const QString oversized = oversizedEntry(entries); !oversized.isEmpty())
        return fail(oversized);
    // target lives in this stack frame and the source only points at it, so it lasts through
    // zip_close below.
    PutTarget target(put);
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* source = zip_source_function_create(&PutTarget::callback, &target, &zerr);
    if (!source) {
        const QString why = zipReason(&zerr);
        zip_error_fini(&zerr);
        return fail(why);
    }
    // Because STAT answers ENOENT, libzip treats the target as a new archive and writes it from
    // the start.
    zip_t* za = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!za) {
        const QString why = zipReason(&zerr);
        zip_error_fini(&zerr);
        zip_source_free(source);
        return fail(why);
    }
    zip_error_fini(&zerr);
    std::vector<std::unique_ptr<DeflatedSource>> deflatedSources;
    QString why = addEntries(za, entries, deflatedSources);
    // A successful zip_close frees the archive and its source.
    if (why.isEmpty() && zip_close(za) == 0)
        return true;
    if (why.isEmpty())
        why = zipReason(za);
    // zip_discard frees the archive and its source after a failed add or close; bytes already put
    // stay where put left them.
    zip_discard(za);
    return fail(why);
}

namespace {

// The fields are read byte by byte as little-endian, so neither alignment nor host byte order
// matters.
quint16 le16(const char* p) { return quint16(uchar(p[0]) | uchar(p[1]) << 8); }
quint32 le32(const char* p) { return quint32(le16(p)) | quint32(le16(p + 2)) << 16; }

// Where the data of the entry at `index` (in directory order) begins in the archive, found as libzip
// finds it: the end record, the directory record, then the local header. -1 unless the directory
// record agrees with libzip's view of the entry (name, sizes, CRC) and the data lies whole in the bytes.
qint64 entryDataOffset(const QByteArray& archive, zip_uint64_t index, const QByteArray& name, const zip_stat_t& st)
{
    // These are the fixed lengths of the end record, a central directory record and a local
    // header, before their variable parts.
    constexpr qsizetype kEndRecord = 22;
    constexpr qsizetype kDirRecord = 46;
    constexpr qsizetype kLocal = 30;
    const char* a = archive.constData();
    const qsizetype n = archive.size();
    // Only a comment of at most 65535 bytes may follow the end record, so the scan runs backwards
    // from the last place the record could start and goes no further back than that. For a
    // 100-byte archive, lowest is 0 and offsets 78 down to 0 are tried.
    const qsizetype lowest = qMax<qsizetype>(0, n - kEndRecord - 0xFFFF);
    for (qsizetype end = n - kEndRecord; end >= lowest; --end) {
        if (std::memcmp(a + end, "PK\x05\x06", 4) != 0)
            continue;
        const qint64 dirSize = le32(a + end + 12);
        const qint64 dirOffset = le32(a + end + 16);
        // Offset 10 holds the entry count, 12 the directory size and 16 its offset. A candidate
        // with too few entries, or with a directory reaching past the record, is passed over for
        // an earlier signature.
        if (le16(a + end + 10) <= index || dirOffset + dirSize > end)
            continue;
        qint64 at = dirOffset;
        // Each directory record is 46 bytes plus the name, extra and comment lengths found at 28,
        // 30 and 32, so index steps reach the wanted record.
        for (zip_uint64_t i = 0; i < index && at + kDirRecord <= dirOffset + dirSize; ++i)
            at += kDirRecord + le16(a + at + 28) + le16(a + at + 30) + le16(a + at + 32);
        if (at + kDirRecord > dirOffset + dirSize || std::memcmp(a + at, "PK\x01\x02", 4) != 0)
            continue;
        const qsizetype nameLength = le16(a + at + 28);
        // The name, CRC (at 16), compressed size (20) and size (24) must all match libzip's stat,
        // so this is the record libzip used.
        if (at + kDirRecord + nameLength > n || QByteArrayView(a + at + kDirRecord, nameLength) != name
            || le32(a + at + 16) != st.crc || le32(a + at + 20) != st.comp_size || le32(a + at + 24) != st.size)
            continue;
        // Offset 42 holds the local header's position. That header must carry the same method (at
        // 8), name length (at 26) and name.
        const qint64 local = le32(a + at + 42);
        if (local + kLocal > n || std::memcmp(a + local, "PK\x03\x04", 4) != 0 || le16(a + local + 8) != st.comp_method
            || le16(a + local + 26) != nameLength || QByteArrayView(a + local + kLocal, qMin<qint64>(nameLength, n - local - kLocal)) != name)
            continue;
        // The data follows the 30-byte local header, the name and the local extra field, whose
        // length at 28 may differ from the directory's.
        const qint64 data = local + kLocal + nameLength + le16(a + local + 28);
        if (data + qint64(st.comp_size) > n)
            continue;
        return data;
    }
    return -1;
}

// inPlace chooses between locating the data within the archive and copying its stored bytes.
ZipRawEntry rawEntry(const QByteArray& archive, const QString& name, quint16 extraId, bool inPlace)
{
    ZipRawEntry raw;
    auto fail = [&](ZipError error, const QString& message) {
        raw = ZipRawEntry();
        raw.error = error;
        raw.message = message;
        return raw;
    };
    ZipReadResult opened;
    ArchivePtr za = openArchive(archive, opened);
    if (!za)
        return fail(opened.error, opened.message);
    // With ZIP_FL_ENC_GUESS the name is compared with names converted as entryName converts them;
    // the result is negative when there is no match.
    const zip_int64_t index = zip_name_locate(za.get(), name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    if (index < 0)
        return fail(ZipError::NoSuchEntry, QStringLiteral("ZIP 压缩包中没有条目 “%1”。").arg(name));
    auto damaged = [&](const QString& why) {
        return fail(ZipError::DamagedEntry,
                    QStringLiteral("ZIP 压缩包的条目 “%1” 已损坏：%2").arg(name, why));
    };
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za.get(), zip_uint64_t(index), 0, &st) != 0)
        return damaged(zipReason(za.get()));
    // All four values are needed to hand the data on without inflating it.
    const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
    if ((st.valid & needed) != needed)
        return damaged(QStringLiteral("目录项不完整"));
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return damaged(QStringLiteral("已加密"));
    if (st.comp_method != ZIP_CM_DEFLATE && st.comp_method != ZIP_CM_STORE)
        return damaged(QStringLiteral("不支持其压缩方式"));
    // A compressed size cannot exceed the length of the archive that holds it.
    if (st.size > zip_uint64_t(kMaxInflated) || st.comp_size > zip_uint64_t(archive.size()))
        return damaged(QStringLiteral("大小不合理"));

    if (inPlace)
        raw.dataOffset = entryDataOffset(archive, zip_uint64_t(index), name.toUtf8(), st);
    // dataOffset stays -1 when the entry was not asked for in place or could not be located.
    // ZIP_FL_COMPRESSED then reads the stored bytes without inflating them.
    if (raw.dataOffset < 0) {
        FilePtr file(zip_fopen_index(za.get(), zip_uint64_t(index), ZIP_FL_COMPRESSED));
        if (!file)
            return damaged(zipReason(za.get()));
        raw.stored = QByteArray(qsizetype(st.comp_size), Qt::Uninitialized);
        const zip_int64_t n = zip_fread(file.get(), raw.stored.data(), st.comp_size);
        if (n < 0 || zip_uint64_t(n) != st.comp_size)
            return damaged(QStringLiteral("数据不完整"));
    }
    // These are set on both paths, so data() can slice the archive by storedSize.
    raw.storedSize = qint64(st.comp_size);
    raw.method = st.comp_method;
    raw.size = qint64(st.size);
    raw.crc = st.crc;
    if (extraId != 0) {
        zip_uint16_t length = 0;
        // Only the central directory is searched, which is where addEntries puts extra fields;
        // with no such field, extra stays empty.
        const zip_uint8_t* extra = zip_file_extra_field_get_by_id(za.get(), zip_uint64_t(index), extraId, 0,
                                                                  &length, ZIP_FL_CENTRAL);
        if (extra)
            raw.extra = QByteArray(reinterpret_cast<const char*>(extra), length);
    }
    return raw;
}

} // namespace

ZipRawEntry readZipEntryRaw(const QByteArray& archive, const QString& name, quint16 extraId)
{
    return rawEntry(archive, name, extraId, false);
}

ZipRawEntry locateZipEntryRaw(const QByteArray& archive, const QString& name, quint16 extraId)
{
    return rawEntry(archive, name, extraId, true);
}

} // namespace platform
