#include "search/TextArchiveSalvage.h"

#include "platform/core/ZipArchive.h"
#include "search/DeflatePiece.h"
#include "search/PiecedBundle.h"
#include "search/TextIndexLine.h"
#include "storage/RecordField.h"

#include <QSet>
#include <QtEndian>
#include <zlib.h>

#include <optional>
#include <utility>
#include <vector>

namespace search {

namespace {

constexpr qsizetype kLocalHeader = 30;
constexpr qint64 kMaxInflated = 512LL * 1024 * 1024;

// Inflates raw deflate data until its end, an error or the end of the bytes; keeps what came out.
QByteArray inflateWhatReads(QByteArrayView data)
{
    z_stream s{};
    if (inflateInit2(&s, -15) != Z_OK)
        return {};
    QByteArray out(qsizetype(qMin<qint64>(qMax<qint64>(data.size() * 3, 4096), kMaxInflated)), Qt::Uninitialized);
    qsizetype filled = 0;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = uInt(data.size());
    for (;;) {
        if (filled == out.size()) {
            if (out.size() >= kMaxInflated)
                break;
            out.resize(qsizetype(qMin<qint64>(out.size() * 2, kMaxInflated)));
        }
        s.next_out = reinterpret_cast<Bytef*>(out.data() + filled);
        s.avail_out = uInt(out.size() - filled);
        const int rc = inflate(&s, Z_NO_FLUSH);
        filled = out.size() - qsizetype(s.avail_out);
        if (rc != Z_OK)
            break; // the end, an error, or no input left
    }
    inflateEnd(&s);
    out.resize(filled);
    return out;
}

// The data of the first entry of this name that a local header announces, when it inflates to the size
// and CRC the header gives; nullopt otherwise (also for an entry whose header leaves them to a trailer).
std::optional<QByteArray> entryByLocalHeader(const QByteArray& zip, const QByteArray& name)
{
    const QByteArray signature("PK\x03\x04", 4);
    for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 1)) {
        if (zip.size() - at < kLocalHeader)
            break;
        const char* h = zip.constData() + at;
        const quint16 flags = qFromLittleEndian<quint16>(h + 6);
        const quint16 method = qFromLittleEndian<quint16>(h + 8);
        const quint32 crc = qFromLittleEndian<quint32>(h + 14);
        const quint32 storedSize = qFromLittleEndian<quint32>(h + 18);
        const quint32 size = qFromLittleEndian<quint32>(h + 22);
        const qsizetype nameLength = qFromLittleEndian<quint16>(h + 26);
        const qsizetype extraLength = qFromLittleEndian<quint16>(h + 28);
        const qsizetype dataStart = at + kLocalHeader + nameLength + extraLength;
        if (dataStart > zip.size() || zip.mid(at + kLocalHeader, nameLength) != name || (flags & (1 | 8)))
            continue;
        const QByteArrayView data = QByteArrayView(zip).sliced(dataStart);
        QByteArray out;
        if (method == 8)
            out = inflateWhatReads(data);
        else if (method == 0)
            out = data.first(qMin<qsizetype>(data.size(), storedSize)).toByteArray();
        else
            continue;
        if (out.size() == qsizetype(size) && crcOf(out) == crc)
            return out;
        return std::nullopt;
    }
    return std::nullopt;
}

// An entry read whole with its CRC checked: through the directory, else by its local header.
std::optional<QByteArray> verifiedEntry(const QByteArray& zip, const char* name)
{
    platform::ZipReadResult read = platform::readZipEntry(zip, QString::fromLatin1(name));
    if (read.ok())
        return std::move(read.entries.first().data);
    if (read.error == platform::ZipError::NoSuchEntry)
        return QByteArray();
    return entryByLocalHeader(zip, name);
}

// The bundle as far as it can be verified: its bytes, and the ranges [from, to) of them that are.
struct VerifiedBundle {
    QByteArray bytes;
    std::vector<std::pair<qint64, qint64>> ranges;

    bool holds(qint64 from, qint64 to) const
    {
        for (const auto& [a, b] : ranges)
            if (from >= a && to <= b)
                return true;
        return false;
    }
};

// With a piece table: every piece whose texts come out of their size and CRC, each inflated on its own.
// Without one: the entry whole, when its CRC holds.
VerifiedBundle verifiedBundle(const QByteArray& zip)
{
    VerifiedBundle out;
    const platform::ZipRawEntry raw =
        platform::locateZipEntryRaw(zip, QString::fromLatin1(TextArchive::kBundleEntry), PiecedBundle::kExtraId);
    const std::vector<DeflatePiece> pieces = PiecedBundle::tableOf(zip, raw);
    if (!pieces.empty()) {
        qint64 total = 0;
        for (const DeflatePiece& p : pieces)
            total += p.size;
        if (total <= kMaxInflated) {
            out.bytes = QByteArray(qsizetype(total), '\0');
            qint64 start = 0;
            for (const DeflatePiece& p : pieces) {
                if (checkPiece(p, out.bytes.data() + start) != PieceCheck::Damaged) {
                    if (!out.ranges.empty() && out.ranges.back().second == start)
                        out.ranges.back().second = start + p.size;
                    else
                        out.ranges.push_back({start, start + p.size});
                }
                start += p.size;
            }
            return out;
        }
    }
    if (std::optional<QByteArray> whole = verifiedEntry(zip, TextArchive::kBundleEntry)) {
        out.bytes = std::move(*whole);
        out.ranges.push_back({0, out.bytes.size()});
    }
    return out;
}

} // namespace

TextArchive salvageTextArchive(const QByteArray& zipBytes)
{
    TextArchive out;
    // An index whose bytes cannot be verified could give texts to the wrong notes: nothing is kept then.
    const std::optional<QByteArray> indexBytes = verifiedEntry(zipBytes, TextArchive::kIndexEntry);
    if (!indexBytes)
        return out;
    const VerifiedBundle bundle = verifiedBundle(zipBytes);
    QSet<QString> seen;
    qint64 readUpTo = 0;
    const QString bar = QStringLiteral("|");
    for (const QString& line : storage::splitLines(QString::fromUtf8(*indexBytes))) {
        const QStringList fields = storage::recordFields(bar, line);
        if (fields.size() < 3 || fields.at(0).isEmpty() || seen.contains(fields.at(0)))
            continue;
        const auto start = TextIndexLine::plainNumber(fields.at(1));
        const auto length = TextIndexLine::plainNumber(fields.at(2));
        // Texts stand in index order without overlapping: a line that says otherwise is not trusted.
        if (!start || !length || *start - 1 < readUpTo || *length < 1 || *start - 1 + *length > bundle.bytes.size())
            continue;
        readUpTo = *start - 1 + *length;
        if (!bundle.holds(*start - 1, readUpTo))
            continue;
        seen.insert(fields.at(0));
        out.indexLines.append(TextIndexLine::make(fields.at(0), out.bundle.size() + 1, *length));
        out.bundle += QByteArrayView(bundle.bytes).sliced(qsizetype(*start - 1), qsizetype(*length));
    }
    return out;
}

} // namespace search
