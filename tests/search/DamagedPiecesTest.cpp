// Archives whose bundle pieces cannot all be trusted: a piece that cuts a deflate block is never carried
// into a new archive, a piece that does not hold what its table says has the archive salvaged and kept
// aside without stopping the pass, and a salvage keeps exactly the texts whose CRCs hold.
#include "SearchFixtures.h"

#include "platform/core/ScrambledFile.h"
#include "platform/core/ZipArchive.h"
#include "search/DeflatePiece.h"
#include "search/MergePass.h"
#include "search/PiecedBundle.h"
#include "search/StoredTextArchive.h"
#include "search/TextArchiveSalvage.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace search;
using namespace searchtest;

namespace {

QString noteId(int i) { return QStringLiteral("8%1").arg(i, 17, 10, QLatin1Char('0')); }

QByteArray noteText(int i, int bytes)
{
    QByteArray t;
    while (t.size() < bytes)
        t += QStringLiteral("笔记 %1 第 %2 行 text\r\n").arg(i).arg(t.size()).toUtf8();
    return t;
}

// A piece that is the first part of a stored block: it inflates on its own to its text (which ends like a
// flush), but in a stream the block goes on over the next `more` bytes.
DeflatePiece cutStoredPiece(const QByteArray& text, qsizetype more)
{
    const quint16 length = quint16(text.size() + more);
    QByteArray data(1, '\0'); // a stored block, not the last
    data += char(length & 0xFF);
    data += char(length >> 8);
    data += char(~length & 0xFF);
    data += char((~length >> 8) & 0xFF);
    data += text;
    DeflatePiece p;
    p.buffer = data;
    p.length = data.size();
    p.size = text.size();
    p.crc = crcOf(text);
    return p;
}

// An archive of one piece per text, as given.
StoredTextArchive archiveOf(const QList<QPair<QString, QByteArray>>& notes, std::vector<DeflatePiece> pieces)
{
    StoredTextArchive a;
    qint64 start = 1;
    for (const auto& [id, text] : notes) {
        a.indexLines.append(indexLine(id, start, text.size()));
        start += text.size();
    }
    a.bundle.pieces = std::move(pieces);
    return a;
}

void writeZip(const BackupFolder& folder, const QString& lib, const QByteArray& zip)
{
    ASSERT_FALSE(zip.isEmpty());
    ASSERT_TRUE(platform::writeScrambledFile(folder.archivePath(lib), zip));
}

// Whether libzip reads every entry of the file whole with its CRC.
bool zipReaderTakes(const QString& path)
{
    QByteArray plain;
    return platform::readScrambledFile(path, plain) == platform::FileReadStatus::Ok && platform::readZip(plain).ok();
}

} // namespace

TEST(DamagedPieces, APieceThatCutsABlockIsToldApartFromADamagedOne)
{
    PieceDeflater deflater;
    const QByteArray textA = QByteArray("abc\r\n") + QByteArray("\0\0\xFF\xFF", 4);
    const DeflatePiece next = deflater.compress(noteText(2, 3000));
    const DeflatePiece cut = cutStoredPiece(textA, next.length);
    DeflatePiece finished = deflater.compress(textA); // ends in a final block
    {
        z_stream s{};
        deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        QByteArray out(256, '\0');
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(textA.constData()));
        s.avail_in = uInt(textA.size());
        s.next_out = reinterpret_cast<Bytef*>(out.data());
        s.avail_out = uInt(out.size());
        deflate(&s, Z_FINISH);
        out.resize(qsizetype(s.total_out));
        deflateEnd(&s);
        finished.buffer = out;
        finished.offset = 0;
        finished.length = out.size();
    }
    // Its flush followed by an empty stored block marked last: it still ends the way a flush ends.
    DeflatePiece lastAfterFlush = next;
    lastAfterFlush.buffer = next.deflated().toByteArray() + QByteArray("\x01\0\0\xFF\xFF", 5);
    lastAfterFlush.offset = 0;
    lastAfterFlush.length = lastAfterFlush.buffer.size();
    DeflatePiece wrongCrc = next;
    wrongCrc.crc ^= 1;

    const struct {
        const char* what;
        const DeflatePiece* piece;
        PieceCheck check;
    } cases[] = {
        {"a piece as the writer makes it", &next, PieceCheck::Sound},
        {"the first part of a stored block", &cut, PieceCheck::CutBlock},
        {"a piece that ends the stream", &finished, PieceCheck::CutBlock},
        {"a flushed piece that then ends the stream", &lastAfterFlush, PieceCheck::CutBlock},
        {"a piece whose texts are not what the table says", &wrongCrc, PieceCheck::Damaged},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(int(checkPiece(*c.piece)), int(c.check)) << c.what;
        QByteArray out(qsizetype(c.piece->size), '\0');
        EXPECT_EQ(int(checkPiece(*c.piece, out.data())), int(c.check)) << c.what;
        EXPECT_EQ(inflatePiece(*c.piece).has_value(), c.check == PieceCheck::Sound) << c.what;
    }
}

// A crafted piece table whose first piece cuts a stored block: the whole entry fails its CRC in any ZIP
// reader, so the program does not read it either, and a merge writes the archive whole anew.
TEST(DamagedPieces, AnArchiveWithAPieceThatCutsABlockIsReadAsNoReaderTakesItAndWrittenWholeAnew)
{
    PieceDeflater deflater;
    const QByteArray textA = QByteArray("abc\r\n") + QByteArray("\0\0\xFF\xFF", 4);
    const QByteArray textB = noteText(2, 3000);
    const DeflatePiece pieceB = deflater.compress(textB);
    const StoredTextArchive crafted =
        archiveOf({{kNote1, textA}, {kNote2, textB}}, {cutStoredPiece(textA, pieceB.length), pieceB});
    const QByteArray zip = crafted.toZip();
    ASSERT_FALSE(platform::readZip(zip).ok()); // the craft: no ZIP reader takes it
    EXPECT_EQ(TextArchive::fromZip(zip).status, TextArchive::Status::DamagedEntry);

    BackupFolder folder;
    writeZip(folder, kLibA, zip);
    folder.writePending(kLibA, kNote3, "new");
    const MergePass::Report report = MergePass(folder.dir(), {}).run();
    EXPECT_EQ(report.archivesWritten, 1);
    EXPECT_TRUE(report.problems.isEmpty());
    EXPECT_TRUE(zipReaderTakes(folder.archivePath(kLibA)));
    const TextArchive merged = folder.readArchive(kLibA);
    EXPECT_EQ(merged.bundle, textA + textB + "new\r\n");
    EXPECT_EQ(merged.indexLines.size(), 3);
    // Its texts were all verified: nothing is kept aside.
    EXPECT_EQ(folder.fileNames(), sorted({kLibA + ".BUU"}));
}

// A self-consistent piece table with a false CRC for one piece: the library is salvaged and its file
// kept aside, and the pass goes on with the libraries after it.
TEST(DamagedPieces, APieceThatDoesNotHoldWhatItsTableSaysHasTheArchiveSalvagedAndThePassGoesOn)
{
    const QByteArray texts[] = {noteText(1, 2000), noteText(2, 2000), noteText(3, 2000)};
    const QString ids[] = {kNote1, kNote2, kNote3};
    // The damaged piece's text is lost (it cannot be verified); every other text stays. When the damaged
    // piece's only text is saved again, nothing of it is needed: the archive is merged as it is.
    const struct {
        const char* what;
        int pendingNote; // the note saved again (-1: a new note)
        QByteArray expected;
        bool setAside;
    } cases[] = {
        {"a sound piece rewritten, the damaged one kept", 0, "one\r\n" + texts[2], true},
        {"the damaged piece's only text saved again", 1, texts[0] + "two\r\n" + texts[2], false},
        {"only a note added", -1, texts[0] + texts[2] + "four\r\n", true},
    };
    for (const auto& c : cases) {
        PieceDeflater deflater;
        std::vector<DeflatePiece> pieces;
        for (const QByteArray& t : texts)
            pieces.push_back(deflater.compress(t));
        pieces[1].crc ^= 1; // the entry's CRC is combined from the table's, so it agrees
        const QByteArray zip =
            archiveOf({{ids[0], texts[0]}, {ids[1], texts[1]}, {ids[2], texts[2]}}, pieces).toZip();
        ASSERT_TRUE(PiecedBundle::fromStored(
                        platform::readZipEntryRaw(zip, QString::fromLatin1(TextArchive::kBundleEntry), PiecedBundle::kExtraId))
                        .has_value());

        BackupFolder folder;
        writeZip(folder, kLibA, zip);
        const QByteArray scrambled = fileBytes(folder.archivePath(kLibA));
        if (c.pendingNote == 0)
            folder.writePending(kLibA, kNote1, "one");
        else if (c.pendingNote == 1)
            folder.writePending(kLibA, kNote2, "two");
        else
            folder.writePending(kLibA, QStringLiteral("444444444444444444"), "four");
        folder.writePending(kLibB, kNote1, "library B");

        const MergePass::Report report = MergePass(folder.dir(), {}).run();
        EXPECT_EQ(report.archivesWritten, 2) << c.what;
        EXPECT_TRUE(report.problems.isEmpty()) << c.what << " " << report.problems.join(" ").toStdString();
        EXPECT_EQ(folder.readArchive(kLibB).bundle, "library B\r\n") << c.what;
        const TextArchive a = folder.readArchive(kLibA);
        EXPECT_EQ(a.bundle, c.expected) << c.what;
        EXPECT_TRUE(zipReaderTakes(folder.archivePath(kLibA))) << c.what;
        if (!c.setAside) {
            EXPECT_EQ(folder.fileNames(), sorted({kLibA + ".BUU", kLibB + ".BUU"})) << c.what;
            continue;
        }
        EXPECT_EQ(fileBytes(folder.archivePath(kLibA) + ".damaged"), scrambled) << c.what;
        EXPECT_EQ(folder.fileNames(), sorted({kLibA + ".BUU", kLibA + ".BUU.damaged", kLibB + ".BUU"})) << c.what;
    }
}

// Bytes damaged inside one piece, the directory intact: every text of every other piece is kept, none of
// that piece's. Without a piece table, a bundle whose CRC fails keeps no text at all.
TEST(DamagedPieces, SalvageKeepsTheTextsOfEveryPieceWhoseCrcsHoldAndNoOther)
{
    TextArchive source;
    for (int i = 0; i < 14; ++i) {
        const QByteArray t = noteText(i, 90000 + i * 1000);
        source.indexLines.append(indexLine(noteId(i), source.bundle.size() + 1, t.size()));
        source.bundle += t;
    }
    const StoredTextArchive stored = *StoredTextArchive::fromTexts(source);
    const std::vector<DeflatePiece>& pieces = stored.bundle.pieces;
    ASSERT_GE(pieces.size(), 4u);
    const QByteArray zip = stored.toZip();
    const platform::ZipRawEntry located =
        platform::locateZipEntryRaw(zip, QString::fromLatin1(TextArchive::kBundleEntry), PiecedBundle::kExtraId);
    ASSERT_GE(located.dataOffset, 0);

    for (size_t damaged : {size_t(0), pieces.size() / 2, pieces.size() - 1}) {
        qint64 dataAt = located.dataOffset;
        qint64 textsFrom = 0;
        for (size_t k = 0; k < damaged; ++k) {
            dataAt += pieces[k].length;
            textsFrom += pieces[k].size;
        }
        const qint64 textsTo = textsFrom + pieces[damaged].size;
        QByteArray bytes = zip;
        const qsizetype at = qsizetype(dataAt + pieces[damaged].length / 2);
        bytes[at] = char(bytes[at] ^ 0x08);

        TextArchive expected;
        qint64 offset = 0;
        for (int i = 0; i < source.indexLines.size(); ++i) {
            const QByteArray t = noteText(i, 90000 + i * 1000);
            if (offset < textsFrom || offset >= textsTo) {
                expected.indexLines.append(indexLine(noteId(i), expected.bundle.size() + 1, t.size()));
                expected.bundle += t;
            }
            offset += t.size();
        }
        ASSERT_LT(expected.indexLines.size(), source.indexLines.size());
        const TextArchive salvaged = salvageTextArchive(bytes);
        EXPECT_EQ(salvaged.indexLines, expected.indexLines) << "piece " << damaged;
        EXPECT_TRUE(salvaged.bundle == expected.bundle) << "piece " << damaged;
    }

    // The same bundle written whole, without a table: one damaged byte leaves nothing to verify it by.
    QByteArray whole = platform::writeZip({{QString::fromLatin1(TextArchive::kIndexEntry), source.indexText().toUtf8()},
                                          {QString::fromLatin1(TextArchive::kBundleEntry), source.bundle}});
    const platform::ZipRawEntry plain =
        platform::locateZipEntryRaw(whole, QString::fromLatin1(TextArchive::kBundleEntry), 0);
    ASSERT_GE(plain.dataOffset, 0);
    const qsizetype at = qsizetype(plain.dataOffset + plain.storedSize / 2);
    whole[at] = char(whole[at] ^ 0x08);
    const TextArchive salvaged = salvageTextArchive(whole);
    EXPECT_TRUE(salvaged.indexLines.isEmpty());
    EXPECT_TRUE(salvaged.bundle.isEmpty());
}
