/*
 * Builds, writes, reads back and checks a bundle entry deflated in pieces. PieceBuilder feeds
 * texts to a PieceDeflater and closes a piece once it holds kPieceBytes, before a long text, or
 * before a kept piece; finish() hands over the pieces. zipEntry writes the pieces, then the final
 * block, and puts one table record per piece in the extra field. fromStored and tableOf rebuild
 * DeflatePieces from that table, and fromStored accepts them only when every length, CRC and the
 * trailing final block match the entry. check, checkLater and inflateAll then work on the pieces
 * across threads.
 */
#include "search/PiecedBundle.h"

#include "platform/core/ParallelFor.h"

#include <QtEndian>

#include <atomic>

namespace search {

namespace {

constexpr char kTableVersion = PiecedBundle::kTableVersion;
constexpr qsizetype kRecordBytes = PiecedBundle::kRecordBytes;
// The extra field's length is 16 bits. With the version byte and 16 bytes per record, up to 4079
// pieces fit (1 + 4079 * 16 = 65265); 4080 would need 65281.
constexpr qsizetype kMaxTableBytes = 0xFFFF - 256; // room left for other extra fields

// Method 8 is deflate. A table of only the version byte passes here and names zero pieces.
bool hasTable(const platform::ZipRawEntry& entry)
{
    const QByteArray& table = entry.extra;
    return entry.ok() && entry.method == 8 && !table.isEmpty() && table[0] == kTableVersion
        && (table.size() - 1) % kRecordBytes == 0;
}

} // namespace

qint64 PiecedBundle::size() const
{
    qint64 n = 0;
    for (const DeflatePiece& p : pieces)
        n += p.size;
    return n;
}

quint32 PiecedBundle::crc() const
{
    return combinedCrc(pieces);
}

platform::ZipWriteEntry PiecedBundle::zipEntry(const QString& name) const
{
    platform::ZipWriteEntry entry;
    entry.name = name;
    platform::ZipDeflatedData data;
    data.pieces.reserve(qsizetype(pieces.size()) + 1);
    for (const DeflatePiece& p : pieces)
        data.pieces.append(p.deflated());
    data.pieces.append(finalBlock());
    data.size = size();
    data.crc = crc();
    entry.deflated = std::move(data);

    // For example, 3 pieces take 1 + 3 * 16 = 49 bytes.
    const qsizetype tableBytes = 1 + qsizetype(pieces.size()) * kRecordBytes;
    // Without the table, fromStored returns nullopt for this entry when it is read back.
    if (tableBytes <= kMaxTableBytes) {
        QByteArray table(tableBytes, Qt::Uninitialized);
        table[0] = kTableVersion;
        char* at = table.data() + 1;
        for (const DeflatePiece& p : pieces) {
            qToLittleEndian<quint32>(quint32(p.length), at);
            qToLittleEndian<quint32>(quint32(p.size), at + 4);
            qToLittleEndian<quint32>(p.crc, at + 8);
            qToLittleEndian<quint32>(crcOf(p.deflated()), at + 12);
            at += kRecordBytes;
        }
        entry.extra = {kExtraId, std::move(table)};
    }
    return entry;
}

std::optional<PiecedBundle> PiecedBundle::fromStored(const platform::ZipRawEntry& entry)
{
    return fromStored(QByteArray(), entry);
}

std::vector<DeflatePiece> PiecedBundle::tableOf(const QByteArray& archive, const platform::ZipRawEntry& entry,
                                                std::vector<quint32>* deflatedCrcs)
{
    std::vector<DeflatePiece> pieces;
    const QByteArray& table = entry.extra;
    if (!hasTable(entry))
        return pieces;
    // The pieces refer to the buffer that holds the data, from where the data begins.
    const bool located = entry.dataOffset >= 0;
    const QByteArray& buffer = located ? archive : entry.stored;
    const qsizetype base = located ? qsizetype(entry.dataOffset) : 0;
    const qsizetype stored = entry.data(archive).size();
    const qsizetype count = (table.size() - 1) / kRecordBytes;
    pieces.reserve(size_t(count));
    qsizetype offset = 0;
    const char* at = table.constData() + 1;
    for (qsizetype i = 0; i < count; ++i, at += kRecordBytes) {
        DeflatePiece p;
        p.buffer = buffer;
        p.offset = base + offset;
        p.length = qsizetype(qFromLittleEndian<quint32>(at));
        p.size = qFromLittleEndian<quint32>(at + 4);
        p.crc = qFromLittleEndian<quint32>(at + 8);
        // A piece claiming more bytes than remain ends the list, so only pieces wholly inside the
        // data are returned.
        if (p.length > stored - offset)
            break;
        offset += p.length;
        pieces.push_back(std::move(p));
        // A CRC is added only for a kept piece, so deflatedCrcs[i] always belongs to pieces[i].
        if (deflatedCrcs)
            deflatedCrcs->push_back(qFromLittleEndian<quint32>(at + 12));
    }
    return pieces;
}

std::optional<PiecedBundle> PiecedBundle::fromStored(const QByteArray& archive, const platform::ZipRawEntry& entry)
{
    std::vector<quint32> deflatedCrcs;
    PiecedBundle bundle;
    bundle.pieces = tableOf(archive, entry, &deflatedCrcs);
    // tableOf stops at the first piece that overruns the data, so a shorter list means the table
    // does not fit the entry.
    if (!hasTable(entry) || qsizetype(bundle.pieces.size()) != (entry.extra.size() - 1) / kRecordBytes)
        return std::nullopt;
    qsizetype end = 0;
    for (size_t i = 0; i < bundle.pieces.size(); ++i) {
        const DeflatePiece& p = bundle.pieces[i];
        // Each piece must be non-empty, end at a flush, and match the deflated CRC its record
        // gives.
        if (p.size == 0 || !endsAtFlush(p.deflated()) || crcOf(p.deflated()) != deflatedCrcs[i])
            return std::nullopt;
        end += p.length;
    }
    // `end` never passes the data's size (tableOf ensures it). Exactly the final block, and
    // nothing more, must follow the last piece.
    if (entry.data(archive).sliced(end) != finalBlock())
        return std::nullopt;
    // The pieces' total size and combined CRC must equal the entry's header values.
    if (bundle.size() != entry.size || bundle.crc() != entry.crc)
        return std::nullopt;
    return bundle;
}

std::vector<PieceCheck> PiecedBundle::check(const std::vector<bool>& which, int threads) const
{
    // Indexes past the end of `which` count as not asked.
    std::vector<PieceCheck> checks(pieces.size(), PieceCheck::Sound);
    std::vector<size_t> asked;
    for (size_t i = 0; i < pieces.size() && i < which.size(); ++i)
        if (which[i])
            asked.push_back(i);
    platform::parallelFor(
        qsizetype(asked.size()), [&](size_t k) { checks[asked[k]] = checkPiece(pieces[asked[k]]); }, threads);
    return checks;
}

std::shared_future<PieceCheck> PiecedBundle::checkLater(const std::vector<bool>& which) const
{
    // The lambda holds its own copy of the bundle, so the future may outlive this object.
    return std::async(std::launch::async, [bundle = *this, which] {
        PieceCheck worst = PieceCheck::Sound;
        for (PieceCheck c : bundle.check(which))
            if (c == PieceCheck::Damaged || (c == PieceCheck::CutBlock && worst == PieceCheck::Sound))
                worst = c;
        return worst;
    }).share();
}

std::optional<QByteArray> PiecedBundle::inflateAll(int threads) const
{
    // `starts` holds running totals of the sizes: sizes 100 and 50 give starts 0 and 100, in a
    // buffer of 150.
    QByteArray all(qsizetype(size()), Qt::Uninitialized);
    std::vector<qsizetype> starts(pieces.size());
    qsizetype at = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        starts[i] = at;
        at += qsizetype(pieces[i].size);
    }
    // Pieces are taken one at a time by whichever thread is free; the first that fails stops the others.
    std::atomic<bool> failed{false};
    char* out = all.data();
    platform::parallelFor(
        qsizetype(pieces.size()),
        [&](size_t i) {
            if (inflatePieceInto(pieces[i], out + starts[i]))
                return true;
            failed = true;
            return false;
        },
        threads);
    if (failed)
        return std::nullopt;
    return all;
}

PieceBuilder::PieceBuilder(std::function<bool()> stop) : m_stop(std::move(stop)) {}

void PieceBuilder::addText(QByteArrayView text)
{
    if (m_stopped || text.isEmpty())
        return;
    // Closing the pending texts first makes the long text start a piece. Because it alone reaches
    // kPieceBytes, the check below closes that piece at once: a 200 KB text ends up in a piece by
    // itself.
    if (text.size() >= PiecedBundle::kPieceBytes)
        endPiece(); // a long text makes a piece of its own, so that no shorter text saved beside it compresses it again
    m_deflater.add(text);
    if (m_deflater.pendingSize() >= PiecedBundle::kPieceBytes)
        endPiece();
}

void PieceBuilder::keep(const DeflatePiece& piece)
{
    if (m_stopped)
        return;
    // The pending texts are closed first, so the kept piece follows them in order.
    endPiece();
    m_out.pieces.push_back(piece);
}

void PieceBuilder::endPiece()
{
    if (m_deflater.pendingSize() == 0)
        return;
    // `stop` is asked only when there is something to finish. After it says stop, every later call
    // is ignored and finish() gives nullopt.
    if (m_stop && m_stop()) {
        m_stopped = true;
        return;
    }
    m_out.pieces.push_back(m_deflater.finish());
}

std::optional<PiecedBundle> PieceBuilder::finish()
{
    endPiece();
    if (m_stopped)
        return std::nullopt;
    return std::move(m_out);
}

} // namespace search
