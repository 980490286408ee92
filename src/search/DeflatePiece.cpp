#include "search/DeflatePiece.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace search {

namespace {

constexpr int kRawWindowBits = -15;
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

} // namespace

PieceDeflater::PieceDeflater(int level) : m_stream(new z_stream{})
{
    if (deflateInit2(m_stream, level, Z_DEFLATED, kRawWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        delete m_stream;
        throw std::runtime_error("zlib: cannot start a deflate stream");
    }
}

PieceDeflater::~PieceDeflater()
{
    deflateEnd(m_stream);
    delete m_stream;
}

void PieceDeflater::add(QByteArrayView bytes)
{
    if (!m_started) {
        if (deflateReset(m_stream) != Z_OK)
            throw std::runtime_error("zlib: cannot reset a deflate stream");
        m_piece = DeflatePiece();
        m_piece.crc = quint32(crc32_z(0, nullptr, 0));
        m_started = true;
    }
    if (bytes.isEmpty())
        return;
    m_piece.crc = quint32(crc32_z(m_piece.crc, reinterpret_cast<const Bytef*>(bytes.data()), size_t(bytes.size())));
    m_piece.size += bytes.size();
    const qsizetype room = qsizetype(deflateBound(m_stream, uLong(bytes.size()))) + 64;
    if (m_piece.buffer.size() - m_piece.length < room)
        m_piece.buffer.resize(qMax(m_piece.length + room, m_piece.buffer.size() + m_piece.buffer.size() / 2));
    m_stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    m_stream->avail_in = uInt(bytes.size());
    run(Z_NO_FLUSH);
}

DeflatePiece PieceDeflater::finish()
{
    add({});
    run(Z_FULL_FLUSH);
    m_started = false;
    DeflatePiece piece = std::move(m_piece);
    m_piece = DeflatePiece();
    piece.buffer.resize(piece.length);
    return piece;
}

void PieceDeflater::run(int flush)
{
    for (;;) {
        if (m_piece.buffer.size() - m_piece.length < 64)
            m_piece.buffer.resize(m_piece.buffer.size() + qMax<qsizetype>(4096, m_piece.buffer.size() / 2));
        const qsizetype room = m_piece.buffer.size() - m_piece.length;
        m_stream->next_out = reinterpret_cast<Bytef*>(m_piece.buffer.data() + m_piece.length);
        m_stream->avail_out = uInt(room);
        const int rc = deflate(m_stream, flush);
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            throw std::runtime_error("zlib: a piece did not compress");
        m_piece.length += room - qsizetype(m_stream->avail_out);
        // Done when zlib left output room over: all input is taken and the flush is complete.
        if (m_stream->avail_out != 0 && m_stream->avail_in == 0)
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

bool inflatePieceInto(const DeflatePiece& piece, char* out)
{
    if (piece.size < 0 || !endsAtFlush(piece.deflated()))
        return false;
    z_stream s{};
    if (inflateInit2(&s, kRawWindowBits) != Z_OK)
        throw std::runtime_error("zlib: cannot start an inflate stream");
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.deflated().data()));
    s.avail_in = uInt(piece.length);
    s.next_out = reinterpret_cast<Bytef*>(out);
    s.avail_out = uInt(piece.size);
    int rc = inflate(&s, Z_SYNC_FLUSH);
    // All input taken, all output given and nothing more to come: the piece stands on its own.
    unsigned char probe;
    if (rc == Z_OK && s.avail_in == 0 && s.avail_out == 0) {
        s.next_out = &probe;
        s.avail_out = 1;
        rc = inflate(&s, Z_SYNC_FLUSH);
        rc = rc == Z_BUF_ERROR && s.avail_out == 1 ? Z_OK : Z_DATA_ERROR;
    } else {
        rc = Z_DATA_ERROR;
    }
    inflateEnd(&s);
    if (rc != Z_OK)
        return false;
    const uLong crc = crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(out), size_t(piece.size));
    return quint32(crc) == piece.crc;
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
