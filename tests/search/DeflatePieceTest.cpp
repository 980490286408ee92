// Deflate pieces compressed apart and written one after the other make one standard deflate stream.
#include "search/DeflatePiece.h"
#include "search/PiecedBundle.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

using namespace search;

namespace {

// Inflates a raw deflate stream (window bits -15, so no zlib header or trailer) in one Z_FINISH
// call and hands inflate's return code back through rc. The buffer holds one byte more than the
// expected size, so output that runs past the plain text gives a longer result rather than being
// cut to the expected length. The result is then trimmed to total_out.
QByteArray inflateStream(const QByteArray& deflated, qsizetype size, int* rc)
{
    z_stream s{};
    inflateInit2(&s, -15);
    QByteArray out(size + 1, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.constData()));
    s.avail_in = uInt(deflated.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    *rc = inflate(&s, Z_FINISH);
    out.resize(qsizetype(s.total_out));
    inflateEnd(&s);
    return out;
}

// Random bytes from a fixed seed, so every run sees the same data, and deflate cannot shrink it.
QByteArray noise(int bytes)
{
    QByteArray b(bytes, Qt::Uninitialized);
    QRandomGenerator rng(7);
    for (char& c : b)
        c = char(rng.bounded(256));
    return b;
}

// Compressible text with multi-byte UTF-8 characters, where the counter taken modulo 977 varies
// the lines. left() cuts on a byte count, so the last character may be split, which is harmless
// because only bytes are compared.
QByteArray text(int bytes)
{
    QByteArray t;
    while (t.size() < bytes)
        t += QStringLiteral("第 %1 行 of a note, ").arg(t.size() % 977).toUtf8();
    return t.left(bytes);
}

} // namespace

TEST(DeflatePiece, PiecesOneAfterTheOtherInflateAsOneStreamWithTheCombinedCrc)
{
    const struct {
        const char* what;
        std::vector<QByteArray> parts;
    } cases[] = {
        {"one piece", {text(1000)}},
        {"repeated text across pieces", {text(5000), text(5000), text(5000)}},
        {"incompressible and tiny pieces", {noise(70000), "x", text(300), noise(10)}},
        {"a piece larger than the window", {text(400000), text(20)}},
        {"a piece too large to be inflated in one buffer", {text(1 << 20).repeated(17), text(20)}},
    };
    // Each case compresses its parts with one deflater. Every piece must inflate on its own and
    // match its part's CRC-32, and all pieces followed by finalBlock() must inflate as one raw
    // stream that reaches Z_STREAM_END.
    for (const auto& c : cases) {
        PieceDeflater deflater;
        std::vector<DeflatePiece> pieces;
        QByteArray plain;
        QByteArray stream;
        for (const QByteArray& part : c.parts) {
            pieces.push_back(deflater.compress(part));
            plain += part;
            // Pieces are appended byte for byte, so each must end at a flush point for the next
            // one to start on a byte boundary.
            stream += pieces.back().deflated().toByteArray();
            EXPECT_TRUE(endsAtFlush(pieces.back().deflated())) << c.what;
            EXPECT_EQ(inflatePiece(pieces.back()), std::optional<QByteArray>(part)) << c.what;
            EXPECT_EQ(int(checkPiece(pieces.back())), int(PieceCheck::Sound)) << c.what;
            EXPECT_EQ(pieces.back().crc, crc32(0, reinterpret_cast<const Bytef*>(part.constData()), uInt(part.size())))
                << c.what;
        }
        // The pieces carry no final block, so the stream ends only with finalBlock(). Without it
        // inflate would not return Z_STREAM_END.
        stream += finalBlock().toByteArray();
        int rc = 0;
        EXPECT_EQ(inflateStream(stream, plain.size(), &rc), plain) << c.what;
        EXPECT_EQ(rc, Z_STREAM_END) << c.what;
        // combinedCrc must give the CRC-32 of the whole text from the pieces alone, equal to a
        // direct crc32 over plain.
        EXPECT_EQ(combinedCrc(pieces), crc32(0, reinterpret_cast<const Bytef*>(plain.constData()), uInt(plain.size())))
            << c.what;
    }
}

TEST(DeflatePiece, APieceIsAddedInPartsAsIfWhole)
{
    PieceDeflater deflater;
    const QByteArray whole = text(300000) + noise(5000);
    // Two parts, then parts smaller than anything the compressor buffers; the deflater is reused.
    for (qsizetype part : {qsizetype(1000), qsizetype(7)}) {
        // The last slice is shorter when the size is not a multiple of the part size: the 305000
        // bytes in parts of 7 end with a 3-byte slice.
        for (qsizetype at = 0; at < whole.size(); at += part)
            deflater.add(QByteArrayView(whole).sliced(at, qMin(part, whole.size() - at)));
        // The second round uses the same deflater after this finish, so the test requires finish
        // to carry nothing from one round into the next piece.
        const DeflatePiece piece = deflater.finish();
        EXPECT_EQ(piece.size, whole.size()) << part;
        EXPECT_EQ(inflatePiece(piece), std::optional<QByteArray>(whole)) << part;
    }
}

TEST(DeflatePiece, APieceThatDoesNotStandOnItsOwnIsRefused)
{
    PieceDeflater deflater;
    const DeflatePiece good = deflater.compress(text(3000));

    // Each copy breaks one field of a sound piece: the lowest CRC bit is flipped, the size is one
    // short, or the deflated bytes are one short.
    DeflatePiece wrongCrc = good;
    wrongCrc.crc ^= 1;
    DeflatePiece wrongSize = good;
    wrongSize.size -= 1;
    DeflatePiece cut = good;
    cut.length -= 1;
    // The second half of one stream flushed in the middle refers back into the first half.
    z_stream s{};
    // Raw deflate at level 6 with memory level 8. next_in is not reset between the two calls, so
    // the second call continues from where the first stopped.
    deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    const QByteArray twice = text(2000) + text(2000);
    QByteArray out(8000, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(twice.constData()));
    // Only the first copy is offered here. The sync flush makes the first half end on a byte
    // boundary, and total_out marks that boundary.
    s.avail_in = 2000;
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_SYNC_FLUSH);
    const qsizetype half = qsizetype(s.total_out);
    // next_in now points at the second copy, which is identical to the first, so deflate can
    // encode it with matches reaching back into the first half.
    s.avail_in = 2000;
    deflate(&s, Z_SYNC_FLUSH);
    DeflatePiece backReference;
    backReference.buffer = out.left(qsizetype(s.total_out));
    // The piece covers only the second half of the shared buffer. Its size and CRC are right for
    // that text because both halves are equal, so only the back references make it unusable.
    backReference.offset = half;
    backReference.length = qsizetype(s.total_out) - half;
    backReference.size = 2000;
    backReference.crc = crc32(0, reinterpret_cast<const Bytef*>(twice.constData()), 2000);
    deflateEnd(&s);

    for (const DeflatePiece* p : {&wrongCrc, &wrongSize, &cut, &backReference})
        EXPECT_FALSE(inflatePiece(*p).has_value());
}

TEST(PiecedBundle, TextsAreGatheredIntoPiecesOfTheTargetSizeAndKeptPiecesStayAsTheyAre)
{
    PieceDeflater deflater;
    const DeflatePiece kept = deflater.compress(text(100));
    PieceBuilder builder;
    for (int i = 0; i < 30; ++i)
        builder.addText(text(20000));
    builder.keep(kept);
    builder.addText(text(10));
    const std::optional<PiecedBundle> bundle = builder.finish();
    ASSERT_TRUE(bundle);
    // Full pieces of perPiece texts, the texts left before the kept piece, the kept piece, the last text.
    const int perPiece = int((PiecedBundle::kPieceBytes + 19999) / 20000);
    const size_t full = size_t(30 / perPiece);
    // A partial group must be left over so that keep() closes those texts into their own piece;
    // otherwise the piece count below would be off by one.
    ASSERT_NE(30 % perPiece, 0);
    ASSERT_EQ(bundle->pieces.size(), full + 3);
    EXPECT_EQ(bundle->pieces[0].size, perPiece * 20000);
    EXPECT_EQ(bundle->pieces[full].size, (30 % perPiece) * 20000);
    // The kept piece's deflated bytes appear unchanged in the bundle, not recompressed.
    EXPECT_EQ(bundle->pieces[full + 1].deflated(), kept.deflated());
    EXPECT_EQ(bundle->pieces[full + 2].size, 10);

    // The stop check always returns true, so finish yields no bundle.
    PieceBuilder stopped([] { return true; });
    stopped.addText(text(PiecedBundle::kPieceBytes));
    EXPECT_FALSE(stopped.finish().has_value());
}
