#include "search/PiecedArchiveFold.h"

#include "platform/core/HugePageBuffer.h"
#include "platform/core/ScrambledFile.h"
#include "search/DeflatePiece.h"
#include "search/HelperThreads.h"
#include "search/LowerUtf8.h"
#include "search/PiecedBundle.h"
#include "search/ScrambledZipFile.h"
#include "search/TextArchive.h"
#include "storage/RecordField.h"

#include <QThread>
#include <QtEndian>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <semaphore>
#include <vector>

namespace search {

namespace {

// As the whole-file reader has it: no entry of the system's archives comes near this.
constexpr zip_uint64_t kMaxInflated = 512ULL * 1024 * 1024;
// The piece table as PiecedBundle writes it.
constexpr char kTableVersion = PiecedBundle::kTableVersion;
constexpr qsizetype kRecordBytes = PiecedBundle::kRecordBytes;
// Pieces per worker when the caller leaves the count to the archive: a worker that takes only a few adds
// more CPU (its start, faults and the shared reads) than it saves time. Never more workers than cores.
constexpr qsizetype kPiecesPerWorker = 32;

struct Piece {
    qint64 start = 0; // in the bundle
    qsizetype length = 0;
    qint64 size = 0;
    quint32 crc = 0;
    quint32 deflatedCrc = 0;
};

struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using EntryFile = std::unique_ptr<zip_file_t, FileCloser>;

// Reads exactly `size` bytes and finds the end right after them.
bool readExactly(zip_file_t* file, char* out, zip_uint64_t size)
{
    if (zip_uint64_t(zip_fread(file, out, size)) != size)
        return false;
    char more;
    return zip_fread(file, &more, 1) == 0;
}

// The index entry inflated, as the whole-entry reader finds it (the first entry of that name, in archive
// order); empty when there is none. nullopt for anything the whole-entry reader would have to judge.
std::optional<QByteArray> readIndex(zip_t* za)
{
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name || QString::fromUtf8(name) != QLatin1String(TextArchive::kIndexEntry))
            continue;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxInflated)
            return std::nullopt;
        const EntryFile file(zip_fopen_index(za, zip_uint64_t(i), 0));
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        if (!file || !readExactly(file.get(), data.data(), st.size))
            return std::nullopt;
        return data;
    }
    return QByteArray();
}

// The bundle's pieces by its table, when the table describes the entry exactly.
std::optional<std::vector<Piece>> bundlePieces(zip_t* za, zip_uint64_t index, qint64 fileSize, qint64& bundleSize)
{
    zip_stat_t st;
    zip_stat_init(&st);
    const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
    if (zip_stat_index(za, index, 0, &st) != 0 || (st.valid & needed) != needed
        || ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        || st.comp_method != ZIP_CM_DEFLATE || st.size > kMaxInflated || st.comp_size > zip_uint64_t(fileSize))
        return std::nullopt;
    zip_uint16_t tableBytes = 0;
    const zip_uint8_t* table =
        zip_file_extra_field_get_by_id(za, index, PiecedBundle::kExtraId, 0, &tableBytes, ZIP_FL_CENTRAL);
    if (!table || tableBytes <= 1 || char(table[0]) != kTableVersion || (tableBytes - 1) % kRecordBytes != 0)
        return std::nullopt;

    std::vector<Piece> pieces;
    std::vector<DeflatePiece> sums; // sizes and CRCs, to combine
    qint64 start = 0;
    qint64 stored = 0;
    for (const zip_uint8_t* at = table + 1; at < table + tableBytes; at += kRecordBytes) {
        Piece p;
        p.start = start;
        p.length = qsizetype(qFromLittleEndian<quint32>(at));
        p.size = qFromLittleEndian<quint32>(at + 4);
        p.crc = qFromLittleEndian<quint32>(at + 8);
        p.deflatedCrc = qFromLittleEndian<quint32>(at + 12);
        if (p.size == 0)
            return std::nullopt;
        start += p.size;
        stored += p.length;
        sums.push_back({QByteArray(), 0, 0, p.size, p.crc});
        pieces.push_back(p);
    }
    if (stored + finalBlock().size() != qint64(st.comp_size) || start != qint64(st.size)
        || combinedCrc(sums) != st.crc)
        return std::nullopt;
    bundleSize = start;
    return pieces;
}

// One worker per core for the pieces of every archive read at once.
std::counting_semaphore<>& workerSlots()
{
    static std::counting_semaphore<> workers(qMax(1, QThread::idealThreadCount()));
    return workers;
}

struct SlotHeld {
    SlotHeld() { workerSlots().acquire(); }
    ~SlotHeld() { workerSlots().release(); }
};

// The pieces of one bundle, read in order from the entry and handled by whichever worker is free.
class PieceWork {
public:
    // Piece i is inflated into memory + roomStart[i], with room up to roomStart[i + 1].
    PieceWork(zip_file_t* file, const std::vector<Piece>& pieces, const std::vector<std::vector<int>>& linesOf,
              const std::vector<FoldedArchive::Span>& spans, std::vector<FoldedArchive::Line>& lines,
              char* memory, const std::vector<qsizetype>& roomStart)
        : m_file(file), m_pieces(pieces), m_linesOf(linesOf), m_spans(spans), m_lines(lines), m_memory(memory),
          m_roomStart(roomStart), m_parts(pieces.size())
    {
    }

    void run()
    {
        QByteArray deflated;
        QByteArray plain;
        QByteArray folded;
        try {
            for (;;) {
                const SlotHeld slot;
                const size_t i = readNext(deflated);
                if (i >= m_pieces.size())
                    return;
                if (!handle(i, deflated, plain, folded))
                    m_failed = true;
            }
        } catch (...) {
            std::lock_guard lock(m_mutex);
            if (!m_error)
                m_error = std::current_exception();
            m_failed = true;
        }
    }

    qsizetype pieceCount() const { return qsizetype(m_pieces.size()); }
    bool failed() const { return m_failed; }
    std::exception_ptr error() const { return m_error; }
    std::vector<QByteArray> takeParts() { return std::move(m_parts); }

private:
    // The next piece's deflated bytes, still scrambled; the piece count when there is none or reading failed.
    size_t readNext(QByteArray& deflated)
    {
        std::lock_guard lock(m_mutex);
        if (m_failed || m_next >= m_pieces.size())
            return m_pieces.size();
        const size_t i = m_next++;
        deflated.resize(m_pieces[i].length);
        if (zip_fread(m_file, deflated.data(), zip_uint64_t(deflated.size())) != zip_int64_t(deflated.size())) {
            m_failed = true;
            return m_pieces.size();
        }
        return i;
    }

    // Unscrambles, checks, inflates and folds piece i. The piece is inflated straight into its room in the
    // block kept and lower-cased there. Where that cannot be done (texts that overlap, a lower case longer
    // than its capital, text for Qt's decoder), it is inflated into the worker's buffer instead, and its
    // texts are lower-cased into a block of their own. The buffers are the worker's own, used again for
    // every piece it takes.
    bool handle(size_t i, QByteArray& deflated, QByteArray& plain, QByteArray& folded)
    {
        const Piece& p = m_pieces[i];
        deflated = platform::scramble(std::move(deflated));
        if (crcOf(deflated) != p.deflatedCrc)
            return false;
        const DeflatePiece piece{deflated, 0, p.length, p.size, p.crc};
        char* const room = m_memory + m_roomStart[i];
        if (!inflatePieceInto(piece, room))
            return false;
        if (textsApart(i) && foldInPlace(i, room))
            return true;
        plain.resize(qsizetype(p.size));
        if (!inflatePieceInto(piece, plain.data()))
            return false;
        folded.resize(0);
        for (int l : m_linesOf[i]) {
            const FoldedArchive::Span& span = m_spans[size_t(l)];
            FoldedArchive::Line& line = m_lines[size_t(l)];
            line.part = int(i);
            line.offset = folded.size();
            appendLowerUtf8(QByteArrayView(plain).sliced(qsizetype(span.from - p.start), qsizetype(span.length)),
                            folded);
            line.length = folded.size() - line.offset;
        }
        m_parts[i] = QByteArray(folded.constData(), folded.size());
        return true;
    }

    // Whether no two texts of piece i share a byte (each can then be lower-cased where it lies).
    bool textsApart(size_t i) const
    {
        std::vector<std::pair<qint64, qint64>> spans;
        spans.reserve(m_linesOf[i].size());
        for (int l : m_linesOf[i])
            spans.emplace_back(m_spans[size_t(l)].from, m_spans[size_t(l)].length);
        std::sort(spans.begin(), spans.end());
        for (size_t k = 1; k < spans.size(); ++k)
            if (spans[k - 1].first + spans[k - 1].second > spans[k].first)
                return false;
        return true;
    }

    // The texts of piece i lower-cased where they lie in its room; false when one cannot be.
    bool foldInPlace(size_t i, char* room)
    {
        const Piece& p = m_pieces[i];
        for (int l : m_linesOf[i]) {
            const FoldedArchive::Span& span = m_spans[size_t(l)];
            const qsizetype at = qsizetype(span.from - p.start);
            const qsizetype n = lowerUtf8InPlace(room + at, qsizetype(span.length));
            if (n < 0)
                return false;
            FoldedArchive::Line& line = m_lines[size_t(l)];
            line.part = int(i);
            line.offset = at;
            line.length = n;
        }
        m_parts[i] = QByteArray::fromRawData(room, qsizetype(p.size));
        return true;
    }

    zip_file_t* const m_file;
    const std::vector<Piece>& m_pieces;
    const std::vector<std::vector<int>>& m_linesOf;
    const std::vector<FoldedArchive::Span>& m_spans;
    std::vector<FoldedArchive::Line>& m_lines;
    char* const m_memory;
    const std::vector<qsizetype>& m_roomStart;
    std::vector<QByteArray> m_parts;
    std::mutex m_mutex;
    size_t m_next = 0;
    std::atomic<bool> m_failed = false;
    std::exception_ptr m_error;
};

} // namespace

std::optional<PiecedFold> foldArchivePieces(const QString& path, int threads)
{
    const std::unique_ptr<ScrambledZipFile> zip = ScrambledZipFile::open(path);
    if (!zip)
        return std::nullopt;
    zip_t* za = zip->archive();
    const std::optional<QByteArray> index = readIndex(za);
    const zip_int64_t bundleIndex = zip_name_locate(za, TextArchive::kBundleEntry, ZIP_FL_ENC_GUESS);
    if (!index || bundleIndex < 0)
        return std::nullopt;
    qint64 bundleSize = 0;
    const std::optional<std::vector<Piece>> pieces = bundlePieces(za, zip_uint64_t(bundleIndex), zip->fileSize(), bundleSize);
    if (!pieces)
        return std::nullopt;

    // Every line's text in the piece that holds it; a text across pieces has the file read whole.
    const QStringList indexLines = storage::splitLines(QString::fromUtf8(*index));
    std::vector<FoldedArchive::Span> spans(size_t(indexLines.size()));
    std::vector<FoldedArchive::Line> lines(size_t(indexLines.size()));
    std::vector<std::vector<int>> linesOf(pieces->size());
    QStringList errors;
    QString badField;
    for (qsizetype i = 0; i < indexLines.size(); ++i) {
        const std::optional<FoldedArchive::Span> span = FoldedArchive::spanOf(indexLines.at(i), bundleSize, badField);
        if (!span) {
            lines[size_t(i)].error = int(errors.size());
            errors.append(badField);
            continue;
        }
        if (span->length == 0)
            continue;
        const auto holder = std::upper_bound(pieces->begin(), pieces->end(), span->from,
                                             [](qint64 from, const Piece& p) { return from < p.start; }) - 1;
        if (span->from + span->length > holder->start + holder->size)
            return std::nullopt;
        spans[size_t(i)] = *span;
        linesOf[size_t(holder - pieces->begin())].push_back(int(i));
    }

    // One block for every piece, inflated and lower-cased there: kept for as long as the texts are, and
    // faulted in by huge pages where the kernel has them.
    std::vector<qsizetype> roomStart(pieces->size() + 1, 0);
    for (size_t i = 0; i < pieces->size(); ++i)
        roomStart[i + 1] = roomStart[i] + qsizetype((*pieces)[i].size);
    platform::HugePageBuffer memory(size_t(roomStart.back()));

    const EntryFile file(zip_fopen_index(za, zip_uint64_t(bundleIndex), ZIP_FL_COMPRESSED));
    if (!file)
        return std::nullopt;
    zip->readScrambled(true);
    PieceWork work(file.get(), *pieces, linesOf, spans, lines, memory.data(), roomStart);
    const qsizetype wanted = threads > 0 ? threads : work.pieceCount() / kPiecesPerWorker + 1;
    runOnHelpers([&] { work.run(); },
                 int(qBound(qsizetype(1), qMin<qsizetype>(wanted, QThread::idealThreadCount()), work.pieceCount())));
    if (work.error())
        std::rethrow_exception(work.error());
    if (work.failed())
        return std::nullopt;

    // The stream ends with the final block and nothing after it.
    QByteArray last(finalBlock().size(), Qt::Uninitialized);
    if (!readExactly(file.get(), last.data(), zip_uint64_t(last.size())) || platform::scramble(last) != finalBlock())
        return std::nullopt;
    return PiecedFold{FoldedArchive::fromParts(indexLines, work.takeParts(), std::move(lines), std::move(errors),
                                               std::move(memory)),
                      bundleSize};
}

} // namespace search
