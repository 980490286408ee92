// Text archives whose bundle carries a piece table load their pieces on several threads; the result, and
// every error, is what the whole-entry read of the same bytes gives.
#include "SearchFixtures.h"

#include "platform/core/ZipArchive.h"
#include "search/PiecedBundle.h"
#include "search/StoredTextArchive.h"
#include "search/TextArchive.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

using namespace search;
using namespace searchtest;

namespace {

// The id is "7" followed by the number padded to 17 digits, 18 characters in all.
QString noteId(int i) { return QStringLiteral("7%1").arg(i, 17, 10, QLatin1Char('0')); }

TextArchive library(int notes, int bytes)
{
    TextArchive a;
    for (int i = 0; i < notes; ++i) {
        QByteArray t;
        // Lines are repeated until the text reaches at least `bytes`, so each text ends slightly
        // past that size. The second number in each line is the byte count so far.
        while (t.size() < bytes)
            t += QStringLiteral("第 %1 篇 Note %2 行\r\n").arg(i).arg(t.size()).toUtf8();
        a.indexLines.append(indexLine(noteId(i), a.bundle.size() + 1, t.size()));
        a.bundle += t;
    }
    return a;
}

// The archive as StoredTextArchive writes it, its bundle entry open to changes before it is written.
struct Tampered {
    QByteArray index;
    PiecedBundle bundle;
    platform::ZipWriteEntry entry;
    QByteArray changedPiece; // stands in for one piece's deflated bytes when set

    explicit Tampered(const TextArchive& a)
        : index(a.indexText().toUtf8()), bundle(StoredTextArchive::fromTexts(a)->bundle),
          entry(bundle.zipEntry(QString::fromLatin1(TextArchive::kBundleEntry)))
    {
    }
    qsizetype pieces() const { return qsizetype(bundle.pieces.size()); }
    // Points at a piece's 16-byte record, past the table's leading version byte.
    char* record(qsizetype piece) { return entry.extra.data.data() + 1 + 16 * piece; }

    QByteArray zip(bool withTable) const
    {
        platform::ZipWriteEntry bundleEntry = entry;
        // Without the table, the same bytes can only load through the whole-entry read, which is
        // the reference for each case.
        if (!withTable)
            bundleEntry.extra = {};
        platform::ZipWriteEntry indexEntry{QString::fromLatin1(TextArchive::kIndexEntry), index, std::nullopt,
                                           StoredTextArchive::kIndexLevel, {}};
        QString error;
        const QByteArray out = platform::writeZipEntries({indexEntry, bundleEntry}, &error);
        EXPECT_FALSE(out.isEmpty()) << error.toStdString();
        return out;
    }
};

// Flips a bit inside a piece's deflate data and makes the table's CRC of the deflated bytes agree.
void damagePiece(Tampered& t, qsizetype piece)
{
    t.changedPiece = t.bundle.pieces[size_t(piece)].deflated().toByteArray();
    // The middle byte is flipped with 0x20. The CRC at offset 12 is then recomputed, so the table
    // agrees and only inflating finds the damage.
    const qsizetype at = t.changedPiece.size() / 2;
    t.changedPiece[at] = char(t.changedPiece[at] ^ 0x20);
    t.entry.deflated->pieces[piece] = t.changedPiece;
    qToLittleEndian<quint32>(crcOf(t.changedPiece), t.record(piece) + 12);
}

void expectSameLoad(const TextArchive::LoadResult& got, const TextArchive::LoadResult& plain, const char* what)
{
    EXPECT_EQ(int(got.status), int(plain.status)) << what;
    EXPECT_EQ(got.message, plain.message) << what;
    // Status, message and archive must all match, so an error must match word for word too.
    EXPECT_TRUE(got.archive == plain.archive) << what;
}

} // namespace

TEST(PiecedLoad, LoadsAsTheWholeEntryReadDoesWhateverTheTableSays)
{
    const TextArchive small = library(3, 500);
    const TextArchive large = library(120, 20000); // 2.4 MB: about ten pieces
    const TextArchive blank = [] {
        TextArchive a;
        // One note of length 0 at 1, with an empty bundle.
        a.indexLines.append(indexLine(noteId(0), 1, 0));
        return a;
    }();
    const struct {
        const char* what;
        const TextArchive* archive;
        std::function<void(Tampered&)> change;
        bool piecesHold;  // the table still describes the entry
        bool plainLoads;  // the entry read whole inflates and passes its CRC
    } cases[] = {
        {"one piece", &small, {}, true, true},
        {"many pieces", &large, {}, true, true},
        {"no texts", &blank, {}, true, true},
        {"a piece's deflate data damaged, its table CRC made to agree", &large,
         [](Tampered& t) { damagePiece(t, 3); }, true, false},
        {"the last piece damaged", &large, [](Tampered& t) { damagePiece(t, t.pieces() - 1); }, true, false},
        {"a piece's text CRC wrong in the table", &large,
         [](Tampered& t) { qToLittleEndian<quint32>(0x12345678, t.record(2) + 8); }, false, true},
        {"a piece's CRC of deflated bytes wrong in the table", &large,
         [](Tampered& t) { qToLittleEndian<quint32>(0x12345678, t.record(2) + 12); }, false, true},
        {"two pieces' sizes swapped for one byte", &large,
         [](Tampered& t) {
             qToLittleEndian<quint32>(qFromLittleEndian<quint32>(t.record(1) + 4) + 1, t.record(1) + 4);
             // The fields at offset 4 of records 1 and 2 move by one in opposite directions, so
             // their sum stays the same and only the split between them is wrong.
             qToLittleEndian<quint32>(qFromLittleEndian<quint32>(t.record(2) + 4) - 1, t.record(2) + 4);
         },
         false, true},
        {"a piece's length off by one", &large,
         [](Tampered& t) { qToLittleEndian<quint32>(qFromLittleEndian<quint32>(t.record(0)) + 1, t.record(0)); },
         false, true},
        {"a piece missing from the table", &large, [](Tampered& t) { t.entry.extra.data.chop(16); }, false, true},
        {"a table cut inside a record", &large, [](Tampered& t) { t.entry.extra.data.chop(5); }, false, true},
        {"an unknown table version", &large, [](Tampered& t) { t.entry.extra.data[0] = 2; }, false, true},
        {"the entry's CRC wrong", &large, [](Tampered& t) { t.entry.deflated->crc ^= 1; }, false, false},
    };
    for (const auto& c : cases) {
        Tampered t(*c.archive);
        if (c.change)
            c.change(t);
        const QByteArray withTable = t.zip(true);
        const QByteArray withoutTable = t.zip(false);

        const auto raw =
            platform::readZipEntryRaw(withTable, QString::fromLatin1(TextArchive::kBundleEntry), PiecedBundle::kExtraId);
        // fromStored accepts the raw entry only while the table still describes it.
        EXPECT_EQ(PiecedBundle::fromStored(raw).has_value(), c.piecesHold) << c.what;

        const TextArchive::LoadResult plain = TextArchive::fromZip(withoutTable);
        EXPECT_EQ(plain.status == TextArchive::Status::Loaded, c.plainLoads) << c.what;
        if (c.plainLoads && !c.change) {
            // An archive left unchanged must load back equal to the texts it was built from.
            EXPECT_TRUE(plain.archive == *c.archive) << c.what;
        }
        // Loading with the table must give what the plain read gives, including status and message
        // when loading fails.
        expectSameLoad(TextArchive::fromZip(withTable), plain, c.what);
    }
}

TEST(PiecedLoad, InflatesTheSameOnAnyNumberOfThreads)
{
    const TextArchive a = library(200, 9000); // about seven pieces
    const PiecedBundle bundle = StoredTextArchive::fromTexts(a)->bundle;
    ASSERT_GT(bundle.pieces.size(), 4u);
    PiecedBundle damaged = bundle;
    // With piece 4's CRC wrong, inflateAll must return nothing on every thread count.
    damaged.pieces[4].crc ^= 1; // found by whichever thread takes it

    for (int threads : {1, 2, 3, 16, 0}) {
        // Thread counts include 16, more than there are pieces, and 0.
        const std::optional<QByteArray> all = bundle.inflateAll(threads);
        ASSERT_TRUE(all.has_value()) << threads;
        EXPECT_TRUE(*all == a.bundle) << threads;
        EXPECT_FALSE(damaged.inflateAll(threads).has_value()) << threads;
    }
}
