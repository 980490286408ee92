#include "search/DeflatePiece.h"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace search {

namespace {

constexpr int kRawWindowBits = -15;
constexpr uint32_t kIsalLevel = 3;
constexpr uint32_t kLevelBufferBytes = ISAL_DEF_LVL3_DEFAULT;
// ISA-L counts its buffers in 32 bits.
constexpr qsizetype kMaxPart = qsizetype(1) << 30;
// What Z_FULL_FLUSH leaves at the end: an empty stored block's lengths.
constexpr char kFlushMarker[] = {0x00, 0x00, char(0xFF), char(0xFF)};

QByteArray makeFinalBlock()
{
    z_stream s{};
    if (deflateInit2(&s, 1, Z_DEFLATED, kRawWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib: cannot start a deflate stream");
    unsigned char out[16];
    s.next_out = out;
    s.avail_out = sizeof out;
    const int rc = deflate(&s, Z_FINISH);
    const QByteArray block(reinterpret_cast<const char*>(out), qsizetype(sizeof out - s.avail_out));
    deflateEnd(&s);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("zlib: cannot end a deflate stream");
    return block;
}

// libdeflate inflates a whole buffer about twice as fast as zlib but says nothing of where its blocks end.
// Followed by an empty stored final block, a piece inflates whole with every byte taken exactly when it
// ends byte-aligned at a block's end: so sound pieces are found here, and zlib judges all others.
constexpr char kStoredFinalBlock[] = {0x01, 0x00, 0x00, char(0xFF), char(0xFF)};
// Larger pieces (a single text of many megabytes) go through zlib's small buffer instead.
constexpr qint64 kWholeBufferLimit = 16 * 1024 * 1024;

class WholeInflater {
public:
    WholeInflater() : m_decompressor(libdeflate_alloc_decompressor())
    {
        if (!m_decompressor)
            throw std::runtime_error("libdeflate: cannot start a decompressor");
    }
    ~WholeInflater() { libdeflate_free_decompressor(m_decompressor); }
    WholeInflater(const WholeInflater&) = delete;
    WholeInflater& operator=(const WholeInflater&) = delete;

    static WholeInflater& forThisThread()
    {
        thread_local WholeInflater inflater;
        return inflater;
    }

    // Whether the piece is Sound, inflated into out (or a buffer of this thread's when out is null).
    bool sound(const DeflatePiece& piece, char* out)
    {
        if (piece.size <= 0 || piece.length > kWholeBufferLimit || (!out && piece.size > kWholeBufferLimit)
            || !endsAtFlush(piece.deflated()))
            return false;
        const char* data = piece.deflated().data();
        m_input.reserve(size_t(piece.length) + sizeof kStoredFinalBlock);
        m_input.assign(data, data + piece.length);
        m_input.insert(m_input.end(), std::begin(kStoredFinalBlock), std::end(kStoredFinalBlock));
        if (!out) {
            m_output.resize(size_t(piece.size));
            out = m_output.data();
        }
        size_t taken = 0;
        size_t made = 0;
        const libdeflate_result rc = libdeflate_deflate_decompress_ex(
            m_decompressor, m_input.data(), m_input.size(), out, size_t(piece.size), &taken, &made);
        const bool sound = rc == LIBDEFLATE_SUCCESS && taken == m_input.size() && made == size_t(piece.size)
            && crcOf(QByteArrayView(out, qsizetype(piece.size))) == piece.crc;
        // The pool's threads live long: buffers grown for a large piece are not kept.
        if (m_input.capacity() > kBuffersKept)
            std::vector<char>().swap(m_input);
        if (m_output.capacity() > kBuffersKept)
            std::vector<char>().swap(m_output);
        return sound;
    }

private:
    static constexpr size_t kBuffersKept = 1024 * 1024;

    libdeflate_decompressor* m_decompressor;
    std::vector<char> m_input;
    std::vector<char> m_output;
};

} // namespace

PieceDeflater::PieceDeflater() : m_stream(std::make_unique<isal_zstream>()), m_levelBuffer(new unsigned char[kLevelBufferBytes])
{
    isal_deflate_init(m_stream.get());
    m_stream->level = kIsalLevel;
    m_stream->level_buf = m_levelBuffer.get();
    m_stream->level_buf_size = kLevelBufferBytes;
    m_stream->gzip_flag = IGZIP_DEFLATE;
}

PieceDeflater::~PieceDeflater() = default;

void PieceDeflater::add(QByteArrayView bytes)
{
    if (!m_started) {
        isal_deflate_reset(m_stream.get());
        m_piece = DeflatePiece();
        m_piece.crc = 0;
        m_started = true;
    }
    if (bytes.isEmpty())
        return;
    m_piece.crc = quint32(libdeflate_crc32(m_piece.crc, bytes.data(), size_t(bytes.size())));
    m_piece.size += bytes.size();
    // Room for all of it stored: the compressor then seldom has to wait for more.
    const qsizetype room = bytes.size() + bytes.size() / 64 + 256;
    if (m_piece.buffer.size() - m_piece.length < room)
        m_piece.buffer.resize(qMax(m_piece.length + room, m_piece.buffer.size() + m_piece.buffer.size() / 2));
    while (!bytes.isEmpty()) {
        const qsizetype part = qMin<qsizetype>(bytes.size(), kMaxPart);
        m_stream->next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data()));
        m_stream->avail_in = uint32_t(part);
        run(NO_FLUSH);
        bytes = bytes.sliced(part);
    }
}

DeflatePiece PieceDeflater::finish()
{
    add({});
    run(FULL_FLUSH);
    m_started = false;
    DeflatePiece piece = std::move(m_piece);
    m_piece = DeflatePiece();
    piece.buffer.resize(piece.length);
    return piece;
}

void PieceDeflater::run(int flush)
{
    m_stream->flush = uint16_t(flush);
    for (;;) {
        if (m_piece.buffer.size() - m_piece.length < 64)
            m_piece.buffer.resize(m_piece.buffer.size() + qMax<qsizetype>(4096, m_piece.buffer.size() / 2));
        const qsizetype room = qMin<qsizetype>(m_piece.buffer.size() - m_piece.length, kMaxPart);
        m_stream->next_out = reinterpret_cast<uint8_t*>(m_piece.buffer.data() + m_piece.length);
        m_stream->avail_out = uint32_t(room);
        if (isal_deflate(m_stream.get()) != COMP_OK)
            throw std::runtime_error("ISA-L: a piece did not compress");
        m_piece.length += room - qsizetype(m_stream->avail_out);
        // Done when all input is taken and output room is left over: a flush is then complete.
        if (m_stream->avail_in == 0 && m_stream->avail_out != 0)
            return;
    }
}

std::optional<QByteArray> inflatePiece(const DeflatePiece& piece)
{
    if (piece.size < 0)
        return std::nullopt;
    QByteArray out(qsizetype(piece.size), Qt::Uninitialized);
    if (!inflatePieceInto(piece, out.data()))
        return std::nullopt;
    return out;
}

PieceCheck checkPiece(const DeflatePiece& piece, char* out)
{
    if (piece.size < 0 || piece.length <= 0)
        return PieceCheck::Damaged;
    if (WholeInflater::forThisThread().sound(piece, out))
        return PieceCheck::Sound;
    z_stream s{};
    if (inflateInit2(&s, kRawWindowBits) != Z_OK)
        throw std::runtime_error("zlib: cannot start an inflate stream");
    // Without a target the texts go through a small buffer; zlib keeps its own window for what refers back.
    constexpr qint64 kScratch = 64 * 1024;
    std::unique_ptr<char[]> scratch(out ? nullptr : new char[kScratch]);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.deflated().data()));
    s.avail_in = uInt(piece.length);
    quint32 crc = 0;
    qint64 done = 0;
    int rc = Z_OK;
    while (done < piece.size) {
        char* at = out ? out + done : scratch.get();
        const qint64 room = out ? piece.size - done : qMin(kScratch, piece.size - done);
        s.next_out = reinterpret_cast<Bytef*>(at);
        s.avail_out = uInt(room);
        rc = inflate(&s, Z_SYNC_FLUSH);
        const qint64 got = room - qint64(s.avail_out);
        crc = quint32(libdeflate_crc32(crc, at, size_t(got)));
        done += got;
        if (rc != Z_OK)
            break; // the stream's end, an error, or its data ran out short
    }
    // zlib's data_type is 128 exactly when it waits for a block header with no bits left over and has seen
    // no final block: where the next piece's first block may begin. (The next call resets it.)
    const int stoppedAt = s.data_type;
    const uInt leftOver = s.avail_in;
    if (rc == Z_OK) {
        // Nothing more may come out: the piece must hold exactly its size.
        unsigned char probe;
        s.next_out = &probe;
        s.avail_out = 1;
        rc = inflate(&s, Z_SYNC_FLUSH);
        if (s.avail_out == 0)
            rc = Z_DATA_ERROR;
        else if (rc == Z_BUF_ERROR)
            rc = Z_OK;
    }
    const bool atBoundary = rc == Z_OK && leftOver == 0 && stoppedAt == 128;
    inflateEnd(&s);
    if ((rc != Z_OK && rc != Z_STREAM_END) || done != piece.size || crc != piece.crc)
        return PieceCheck::Damaged;
    return atBoundary && endsAtFlush(piece.deflated()) ? PieceCheck::Sound : PieceCheck::CutBlock;
}

bool inflatePieceInto(const DeflatePiece& piece, char* out)
{
    return checkPiece(piece, out) == PieceCheck::Sound;
}

quint32 crcOf(QByteArrayView bytes)
{
    return quint32(libdeflate_crc32(0, bytes.data(), size_t(bytes.size())));
}

bool endsAtFlush(QByteArrayView deflated)
{
    return deflated.size() >= qsizetype(sizeof kFlushMarker)
        && std::memcmp(deflated.data() + deflated.size() - sizeof kFlushMarker, kFlushMarker, sizeof kFlushMarker) == 0;
}

QByteArrayView finalBlock()
{
    static const QByteArray block = makeFinalBlock();
    return block;
}

quint32 combinedCrc(std::span<const DeflatePiece> pieces)
{
    uLong crc = crc32_z(0, nullptr, 0);
    for (const DeflatePiece& p : pieces)
        crc = crc32_combine64(crc, p.crc, p.size);
    return quint32(crc);
}

} // namespace search
