#pragma once
// Pieces of one raw deflate stream compressed apart: each piece is the deflate data of some bytes, begun
// with a fresh compressor and ended at a full flush (byte-aligned, no reference back into earlier pieces),
// so that pieces written one after the other, followed by finalBlock(), are one standard deflate stream
// of the bytes one after the other. Its CRC-32 is combined from the pieces' with crc32_combine.
#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <optional>
#include <span>

struct isal_zstream;

namespace search {

struct DeflatePiece {
    QByteArray buffer;     // holds the deflate data (shared with other pieces when read from a file)
    qsizetype offset = 0;  // where in buffer
    qsizetype length = 0;  // bytes of deflate data
    qint64 size = 0;       // bytes it inflates to
    quint32 crc = 0;       // CRC-32 of those bytes

    QByteArrayView deflated() const { return QByteArrayView(buffer.constData() + offset, length); }
};

// Compresses pieces, one stream reused: add() the bytes of a piece (in as many parts as they come), then
// finish() it. A merge compresses again every text of a piece it touches, so this cost is paid at every
// pass: in pieces of realistic text, ISA-L's deflate at its highest level takes a sixth of the time of
// zlib's level 4 and stores 2.3 % more, a little less than zlib's level 3 (bench/search_archive_levels).
// Throws std::runtime_error when the compressor fails.
class PieceDeflater {
public:
    PieceDeflater();
    ~PieceDeflater();
    PieceDeflater(const PieceDeflater&) = delete;
    PieceDeflater& operator=(const PieceDeflater&) = delete;

    void add(QByteArrayView bytes);
    qint64 pendingSize() const { return m_piece.size; }
    DeflatePiece finish();

    DeflatePiece compress(QByteArrayView bytes)
    {
        add(bytes);
        return finish();
    }

private:
    void run(int flush);

    std::unique_ptr<isal_zstream> m_stream;
    std::unique_ptr<unsigned char[]> m_levelBuffer;
    DeflatePiece m_piece;
    bool m_started = false;
};

// What a piece's deflate data holds when inflated on its own: Sound when it inflates to exactly its size
// and CRC, needs nothing before it, and ends at a flush boundary (a block's end, byte-aligned, no final
// block), so that it may stand between other pieces; CutBlock when the texts come out right but the data
// stops inside a block (or at a final one), so that a stream of pieces would go wrong after it;
// Damaged when the texts do not come out as the piece says.
enum class PieceCheck { Sound, CutBlock, Damaged };
// Inflates into out (room for piece.size bytes), or into a buffer of the thread's own when out is null.
PieceCheck checkPiece(const DeflatePiece& piece, char* out = nullptr);

// The bytes of a piece, inflated on their own; nullopt unless the piece is Sound.
std::optional<QByteArray> inflatePiece(const DeflatePiece& piece);
// The same into out, which has room for piece.size bytes; false where inflatePiece gives nullopt (out then
// holds whatever came out).
bool inflatePieceInto(const DeflatePiece& piece, char* out);

// Whether the deflate data ends the way a full flush ends it (an empty stored block).
bool endsAtFlush(QByteArrayView deflated);

// The empty last block that ends a stream of pieces.
QByteArrayView finalBlock();

// CRC-32 of some bytes.
quint32 crcOf(QByteArrayView bytes);

// CRC-32 and size of the pieces one after the other.
quint32 combinedCrc(std::span<const DeflatePiece> pieces);

} // namespace search
