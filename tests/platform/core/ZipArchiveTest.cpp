#include "platform/core/ZipArchive.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <ctime>

using namespace platform;

namespace {

QByteArray samplePage()
{
    QByteArray html = "<HTML><HEAD></HEAD><BODY>";
    for (int i = 0; i < 40; ++i)
        html += QStringLiteral("<P>第 %1 行 of the note</P>").arg(i).toUtf8();
    return html + "</BODY></HTML>";
}

QList<ZipEntry> sampleEntries()
{
    return {{QStringLiteral("206914691112923006.WEE"), samplePage()},
            {QStringLiteral("笔记.txt"), QByteArray("plain")},
            {QStringLiteral("empty"), QByteArray()}};
}

quint32 le32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 le16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// Offset of the first central directory header.
qsizetype centralDirectory(const QByteArray& zip)
{
    const qsizetype eocd = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    return eocd < 0 ? -1 : qsizetype(le32(zip, eocd + 16));
}

// Where the compressed data of the first entry starts and how long it is.
std::pair<qsizetype, qsizetype> firstEntryData(const QByteArray& zip)
{
    const qsizetype start = 30 + le16(zip, 26) + le16(zip, 28);
    const qsizetype cd = centralDirectory(zip);
    return {start, qsizetype(le32(zip, cd + 20))};
}

// True when a read result is consistent in itself: either entries or an error with a message.
void expectCoherent(const ZipReadResult& r)
{
    if (r.ok())
        EXPECT_TRUE(r.message.isEmpty());
    else {
        EXPECT_FALSE(r.message.isEmpty());
        EXPECT_TRUE(r.entries.isEmpty());
    }
}

} // namespace

TEST(ZipArchive, RoundTripKeepsOrderNamesAndBytes)
{
    QString error;
    const QByteArray zip = writeZip(sampleEntries(), &error);
    ASSERT_FALSE(zip.isEmpty()) << error.toStdString();
    EXPECT_TRUE(zip.startsWith("PK\x03\x04"));
    // The first entry is deflated (method 8) and smaller than its text.
    EXPECT_EQ(le16(zip, 8), 8);
    EXPECT_LT(firstEntryData(zip).second, samplePage().size());

    const ZipReadResult all = readZip(zip);
    ASSERT_TRUE(all.ok()) << all.message.toStdString();
    ASSERT_EQ(all.entries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(all.entries[i].name, sampleEntries()[i].name);
        EXPECT_EQ(all.entries[i].data, sampleEntries()[i].data);
    }

    const ZipReadResult one = readZipEntry(zip, QStringLiteral("笔记.txt"));
    ASSERT_TRUE(one.ok());
    ASSERT_EQ(one.entries.size(), 1);
    EXPECT_EQ(one.entries[0].data, QByteArray("plain"));

    const ZipReadResult other = readZipEntry(zip, QStringLiteral("206914691112923007.WEE"));
    EXPECT_EQ(other.error, ZipError::NoSuchEntry);
    EXPECT_FALSE(other.message.isEmpty());
    // Names are exact: letter case counts.
    EXPECT_EQ(readZipEntry(zip, QStringLiteral("206914691112923006.wee")).error, ZipError::NoSuchEntry);
}

TEST(ZipArchive, EmptyArchive)
{
    const QByteArray zip = writeZip({});
    ASSERT_EQ(zip.size(), 22);
    const ZipReadResult r = readZip(zip);
    EXPECT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_TRUE(r.entries.isEmpty());
    EXPECT_EQ(readZipEntry(zip, QStringLiteral("a")).error, ZipError::NoSuchEntry);
}

TEST(ZipArchive, DuplicateNamesAreRefusedOnWrite)
{
    QString error;
    const QByteArray zip = writeZip({{QStringLiteral("a"), "1"}, {QStringLiteral("a"), "2"}}, &error);
    EXPECT_TRUE(zip.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(ZipArchive, NotAZipIsToldApartFromADamagedEntry)
{
    const QByteArray zip = writeZip(sampleEntries());
    QByteArray random(300, '\0');
    QRandomGenerator gen(7);
    for (char& c : random)
        c = char(gen.bounded(256));

    for (const QByteArray& bytes : {QByteArray(), random, QByteArray("PK"), QByteArray(1000, 'x'), zip.left(zip.size() - 5)}) {
        const ZipReadResult r = readZip(bytes);
        EXPECT_EQ(r.error, ZipError::NotZip) << bytes.size();
        EXPECT_FALSE(r.message.isEmpty());
        EXPECT_EQ(readZipEntry(bytes, QStringLiteral("x")).error, ZipError::NotZip);
    }

    // Flip a byte in the middle of the first entry's compressed data: the directory still reads.
    QByteArray damaged = zip;
    const auto [start, length] = firstEntryData(zip);
    damaged[start + length / 2] = char(damaged[start + length / 2] ^ 0x55);
    const ZipReadResult r = readZip(damaged);
    EXPECT_EQ(r.error, ZipError::DamagedEntry);
    EXPECT_TRUE(r.message.contains(QStringLiteral("206914691112923006.WEE"))) << r.message.toStdString();
    EXPECT_EQ(readZipEntry(damaged, QStringLiteral("206914691112923006.WEE")).error, ZipError::DamagedEntry);
    // The other entries still read one by one.
    EXPECT_TRUE(readZipEntry(damaged, QStringLiteral("笔记.txt")).ok());
}

TEST(ZipArchive, WrongChecksumIsADamagedEntry)
{
    QByteArray zip = writeZip(sampleEntries());
    const qsizetype cd = centralDirectory(zip);
    for (qsizetype at : {qsizetype(14), cd + 16}) // CRC in the local and the central header
        zip[at] = char(zip[at] ^ 0x01);
    EXPECT_EQ(readZip(zip).error, ZipError::DamagedEntry);
}

TEST(ZipArchive, ImplausibleSizesAreDamagedEntries)
{
    const QByteArray zip = writeZip(sampleEntries());
    const qsizetype cd = centralDirectory(zip);

    // A directory that declares 1 GiB for a small entry.
    QByteArray huge = zip;
    qToLittleEndian<quint32>(0x40000000u, huge.data() + cd + 24);
    qToLittleEndian<quint32>(0x40000000u, huge.data() + 22);
    EXPECT_EQ(readZip(huge).error, ZipError::DamagedEntry);

    // A directory that declares fewer bytes than the entry inflates to.
    QByteArray shorter = zip;
    qToLittleEndian<quint32>(10u, shorter.data() + cd + 24);
    qToLittleEndian<quint32>(10u, shorter.data() + 22);
    EXPECT_EQ(readZip(shorter).error, ZipError::DamagedEntry);
}

namespace {

struct Deflated {
    QByteArray data;
    quint32 crc = 0;
    qint64 size = 0;
};

// size bytes of zeros as raw deflate data: a few hundred bytes per mebibyte.
Deflated deflatedZeros(qint64 size)
{
    Deflated out;
    out.size = size;
    z_stream zs{};
    if (deflateInit2(&zs, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return out;
    QByteArray zeros(1 << 20, '\0');
    uLong crc = crc32(0L, Z_NULL, 0);
    char buffer[1 << 16];
    for (qint64 done = 0; done < size; done += zeros.size()) {
        const qint64 chunk = qMin<qint64>(zeros.size(), size - done);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(chunk));
        zs.next_in = reinterpret_cast<Bytef*>(zeros.data());
        zs.avail_in = uInt(chunk);
        const int flush = done + chunk >= size ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer);
            zs.avail_out = sizeof buffer;
            deflate(&zs, flush);
            out.data.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    out.crc = quint32(crc);
    return out;
}

// An archive made by hand: one local entry "bomb" and `references` directory entries that all point to it.
QByteArray handMadeZip(const Deflated& d, int references = 1)
{
    const QByteArray name = "bomb";
    auto header = [&](bool central) {
        QByteArray h(central ? 46 : 30, '\0');
        char* p = h.data();
        qToLittleEndian<quint32>(central ? 0x02014b50u : 0x04034b50u, p);
        const int o = central ? 2 : 0; // central headers carry "version made by" first
        qToLittleEndian<quint16>(20, p + 4 + o);
        qToLittleEndian<quint16>(8, p + 8 + o);
        qToLittleEndian<quint32>(d.crc, p + 14 + o);
        qToLittleEndian<quint32>(quint32(d.data.size()), p + 18 + o);
        qToLittleEndian<quint32>(quint32(d.size), p + 22 + o);
        qToLittleEndian<quint16>(quint16(name.size()), p + 26 + o);
        return h + name;
    };
    QByteArray zip = header(false) + d.data;
    const quint32 cdOffset = quint32(zip.size());
    QByteArray cd;
    for (int i = 0; i < references; ++i)
        cd += header(true);
    zip += cd;
    QByteArray eocd(22, '\0');
    qToLittleEndian<quint32>(0x06054b50u, eocd.data());
    qToLittleEndian<quint16>(quint16(references), eocd.data() + 8);
    qToLittleEndian<quint16>(quint16(references), eocd.data() + 10);
    qToLittleEndian<quint32>(quint32(cd.size()), eocd.data() + 12);
    qToLittleEndian<quint32>(cdOffset, eocd.data() + 16);
    return zip + eocd;
}

} // namespace

TEST(ZipArchive, HandMadeArchiveReads)
{
    const QByteArray zip = handMadeZip(deflatedZeros(1000));
    const ZipReadResult r = readZip(zip);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    ASSERT_EQ(r.entries.size(), 1);
    EXPECT_EQ(r.entries[0].data, QByteArray(1000, '\0'));
}

TEST(ZipArchive, InflatingPastTheLimitIsRefused)
{
    // 520 MiB of zeros in well under a megabyte, declared honestly.
    const QByteArray zip = handMadeZip(deflatedZeros(520LL * 1024 * 1024));
    const ZipReadResult r = readZip(zip);
    EXPECT_EQ(r.error, ZipError::DamagedEntry) << r.message.toStdString();

    // The same entry declaring a small size inflates no further than that.
    QByteArray lying = zip;
    const qsizetype cd = centralDirectory(zip);
    qToLittleEndian<quint32>(100u, lying.data() + 22);
    qToLittleEndian<quint32>(100u, lying.data() + cd + 24);
    EXPECT_EQ(readZip(lying).error, ZipError::DamagedEntry);
}

TEST(ZipArchive, EntriesSharingTheirDataCannotInflateWithoutBound)
{
    // Six directory entries of 100 MiB each over one compressed block.
    const QByteArray zip = handMadeZip(deflatedZeros(100LL * 1024 * 1024), 6);
    const ZipReadResult r = readZip(zip);
    EXPECT_EQ(r.error, ZipError::DamagedEntry) << r.message.toStdString();
    // A single one of them is fine.
    EXPECT_TRUE(readZipEntry(zip, QStringLiteral("bomb")).ok());
}

TEST(ZipArchive, UnsupportedEntriesAreDamaged)
{
    const QByteArray zip = writeZip(sampleEntries());
    const qsizetype cd = centralDirectory(zip);
    QByteArray encrypted = zip; // the "encrypted" flag, without any password to give
    encrypted[6] = char(encrypted[6] | 1);
    encrypted[cd + 8] = char(encrypted[cd + 8] | 1);
    EXPECT_EQ(readZip(encrypted).error, ZipError::DamagedEntry);

    QByteArray method = zip; // an unknown compression method
    qToLittleEndian<quint16>(77, method.data() + 8);
    qToLittleEndian<quint16>(77, method.data() + cd + 10);
    EXPECT_EQ(readZip(method).error, ZipError::DamagedEntry);
}

TEST(ZipArchive, HostileBytesNeverCrash)
{
    const QByteArray zip = writeZip(sampleEntries());
    ASSERT_FALSE(zip.isEmpty());

    for (qsizetype n = 0; n < zip.size(); ++n) {
        const ZipReadResult r = readZip(zip.left(n));
        expectCoherent(r);
        EXPECT_EQ(r.error, ZipError::NotZip) << n;
    }
    for (qsizetype i = 0; i < zip.size(); ++i) {
        for (char mask : {char(0x01), char(0x80), char(0xFF)}) {
            QByteArray bytes = zip;
            bytes[i] = char(bytes[i] ^ mask);
            expectCoherent(readZip(bytes));
            expectCoherent(readZipEntry(bytes, QStringLiteral("笔记.txt")));
        }
    }
    QRandomGenerator gen(20240601);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = zip;
        const int flips = 1 + int(gen.bounded(8));
        for (int f = 0; f < flips; ++f)
            bytes[gen.bounded(int(bytes.size()))] = char(gen.bounded(256));
        if (gen.bounded(4) == 0)
            bytes.truncate(gen.bounded(int(bytes.size())));
        expectCoherent(readZip(bytes));
    }
}

namespace {

QByteArray rawDeflate(const QByteArray& in, int flush)
{
    z_stream s{};
    deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&s, uLong(in.size()))) + 16, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    s.avail_in = uInt(in.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, flush);
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

quint32 crcOf(const QByteArray& b) { return quint32(crc32(0, reinterpret_cast<const Bytef*>(b.constData()), uInt(b.size()))); }

} // namespace

TEST(ZipArchive, DeflatedDataIsWrittenAsGivenAndReadBackRaw)
{
    const QByteArray page = samplePage();
    // One deflate stream handed over in three parts.
    const QByteArray stream = rawDeflate(page, Z_FINISH);
    const QList<QByteArrayView> parts{QByteArrayView(stream).first(5), QByteArrayView(stream).sliced(5, 7),
                                      QByteArrayView(stream).sliced(12)};
    ZipWriteEntry plain{QStringLiteral("first"), "plain bytes", std::nullopt, 1, {}};
    ZipWriteEntry deflated{QStringLiteral("second"), {}, ZipDeflatedData{parts, page.size(), crcOf(page)}, 6,
                           ZipExtraField{0x5154, "table"}};
    QString error;
    const QByteArray zip = writeZipEntries({plain, deflated}, &error);
    ASSERT_FALSE(zip.isEmpty()) << error.toStdString();

    const ZipReadResult all = readZip(zip);
    ASSERT_TRUE(all.ok()) << all.message.toStdString();
    ASSERT_EQ(all.entries.size(), 2);
    EXPECT_EQ(all.entries.at(0).data, "plain bytes");
    EXPECT_EQ(all.entries.at(1).data, page);

    const ZipRawEntry raw = readZipEntryRaw(zip, QStringLiteral("second"), 0x5154);
    ASSERT_TRUE(raw.ok()) << raw.message.toStdString();
    EXPECT_EQ(raw.method, 8);
    EXPECT_EQ(raw.stored, stream);
    EXPECT_EQ(raw.size, page.size());
    EXPECT_EQ(raw.crc, crcOf(page));
    EXPECT_EQ(raw.extra, "table");
    EXPECT_TRUE(readZipEntryRaw(zip, QStringLiteral("first"), 0x5154).extra.isEmpty());
    EXPECT_EQ(readZipEntryRaw(zip, QStringLiteral("third"), 0).error, ZipError::NoSuchEntry);
    EXPECT_EQ(readZipEntryRaw("not a zip", QStringLiteral("first"), 0).error, ZipError::NotZip);

    // Data whose declared CRC is wrong is written, and found damaged on reading.
    deflated.deflated->crc ^= 1;
    const QByteArray wrong = writeZipEntries({deflated});
    EXPECT_EQ(readZip(wrong).error, ZipError::DamagedEntry);
}

namespace {

// An archive put part by part, gathered where each part is put.
struct Gathered {
    QByteArray bytes;
    int puts = 0;
    int rewrites = 0; // parts put before the end of what was already there
    ZipPut put()
    {
        return [this](qint64 offset, QByteArrayView part) {
            ++puts;
            if (offset < bytes.size())
                ++rewrites;
            if (bytes.size() < offset + part.size())
                bytes.resize(offset + part.size(), '\0');
            std::memcpy(bytes.data() + offset, part.data(), size_t(part.size()));
            return true;
        };
    }
};

// Entries of every kind the writers take: deflated by the writer, deflated already in pieces, with an
// extra field, and none.
QList<ZipWriteEntry> writeEntries(const QByteArray& deflated, quint32 crc, qint64 size)
{
    ZipWriteEntry pre{QStringLiteral("txbu.sss"), {}, ZipDeflatedData{{QByteArrayView(deflated).first(7), QByteArrayView(deflated).sliced(7)}, size, crc}};
    pre.extra = {0x5154, QByteArray("\x01table", 6)};
    return {{QStringLiteral("titx.sss"), samplePage()}, pre};
}

} // namespace

// The archive put part by part is the archive writeZipEntries makes, byte for byte, and reads back.
TEST(ZipArchive, AnArchivePutPartByPartIsTheOneMadeWhole)
{
    const QByteArray text = samplePage().repeated(50);
    z_stream s{};
    deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray deflated(qsizetype(deflateBound(&s, uLong(text.size()))), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    s.avail_in = uInt(text.size());
    s.next_out = reinterpret_cast<Bytef*>(deflated.data());
    s.avail_out = uInt(deflated.size());
    ASSERT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    deflated.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(text.constData()), uInt(text.size())));

    for (const QList<ZipWriteEntry>& entries : {writeEntries(deflated, crc, text.size()), QList<ZipWriteEntry>()}) {
        // Both carry the time of writing: made within one second, they agree to the byte.
        for (int attempt = 0;; ++attempt) {
            const time_t before = time(nullptr);
            QString error;
            const QByteArray whole = writeZipEntries(entries, &error);
            Gathered gathered;
            ASSERT_TRUE(writeZipEntriesTo(entries, gathered.put(), &error)) << error.toStdString();
            if (time(nullptr) != before && attempt < 3)
                continue;
            EXPECT_EQ(gathered.bytes, whole);
            if (!entries.isEmpty()) {
                EXPECT_GT(gathered.rewrites, 0); // the local headers, once their sizes are known
                const ZipReadResult back = readZip(gathered.bytes);
                ASSERT_TRUE(back.ok()) << back.message.toStdString();
                EXPECT_EQ(back.entries.at(0).data, samplePage());
                EXPECT_EQ(back.entries.at(1).data, text);
            }
            break;
        }
    }

    // A put that fails ends the write with a reason.
    const ZipPut refuse = [](qint64, QByteArrayView) { return false; };
    QString error;
    EXPECT_FALSE(writeZipEntriesTo(writeEntries(deflated, crc, text.size()), refuse, &error));
    EXPECT_FALSE(error.isEmpty());
}

// An entry located in place has the data the copying read gives; one that cannot be placed is copied.
TEST(ZipArchive, AnEntryLocatedInPlaceHasTheDataOfTheCopyingRead)
{
    const QByteArray zip = writeZip(sampleEntries());
    for (const ZipEntry& e : sampleEntries()) {
        const ZipRawEntry copied = readZipEntryRaw(zip, e.name, 0);
        const ZipRawEntry located = locateZipEntryRaw(zip, e.name, 0);
        ASSERT_TRUE(located.ok()) << e.name.toStdString();
        EXPECT_GE(located.dataOffset, 0);
        EXPECT_TRUE(located.stored.isEmpty());
        EXPECT_EQ(located.data(zip), QByteArrayView(copied.stored)) << e.name.toStdString();
        EXPECT_EQ(located.storedSize, copied.stored.size());
        EXPECT_EQ(located.crc, copied.crc);
        EXPECT_EQ(copied.dataOffset, -1);
    }
    // A local header whose name disagrees with the directory's: libzip reads the entry, but not in place.
    QByteArray odd = zip;
    odd[30] = char(odd[30] ^ 1);
    const ZipRawEntry located = locateZipEntryRaw(odd, sampleEntries().first().name, 0);
    if (located.ok()) {
        EXPECT_EQ(located.dataOffset, -1);
        EXPECT_EQ(located.stored, readZipEntryRaw(zip, sampleEntries().first().name, 0).stored);
    }
    EXPECT_EQ(locateZipEntryRaw(zip, QStringLiteral("missing"), 0).error, ZipError::NoSuchEntry);
    EXPECT_EQ(locateZipEntryRaw("not a zip", QStringLiteral("x"), 0).error, ZipError::NotZip);
}
