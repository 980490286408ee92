#include "search/TextArchiveSalvage.h"

#include "search/TextIndexLine.h"
#include "storage/RecordField.h"

#include <QFileInfo>
#include <QSet>
#include <QtEndian>
#include <zlib.h>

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

// The data of the first entry of this name that a local header announces, read as far as it goes.
QByteArray salvageEntry(const QByteArray& zip, const QByteArray& name)
{
    const QByteArray signature("PK\x03\x04", 4);
    for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 1)) {
        if (zip.size() - at < kLocalHeader)
            break;
        const char* h = zip.constData() + at;
        const quint16 flags = qFromLittleEndian<quint16>(h + 6);
        const quint16 method = qFromLittleEndian<quint16>(h + 8);
        const quint32 storedSize = qFromLittleEndian<quint32>(h + 18);
        const qsizetype nameLength = qFromLittleEndian<quint16>(h + 26);
        const qsizetype extraLength = qFromLittleEndian<quint16>(h + 28);
        const qsizetype dataStart = at + kLocalHeader + nameLength + extraLength;
        if (dataStart > zip.size() || zip.mid(at + kLocalHeader, nameLength) != name || (flags & 1))
            continue;
        const QByteArrayView data = QByteArrayView(zip).sliced(dataStart);
        if (method == 8)
            return inflateWhatReads(data);
        if (method == 0)
            return data.first(qMin<qsizetype>(data.size(), storedSize)).toByteArray();
    }
    return {};
}

} // namespace

TextArchive salvageTextArchive(const QByteArray& zipBytes)
{
    const QByteArray bundle = salvageEntry(zipBytes, TextArchive::kBundleEntry);
    QString index = QString::fromUtf8(salvageEntry(zipBytes, TextArchive::kIndexEntry));
    // A line cut off by the damage has no line break after it.
    const qsizetype lastBreak = qMax(index.lastIndexOf(QLatin1Char('\n')), index.lastIndexOf(QLatin1Char('\r')));
    index.truncate(lastBreak + 1);

    TextArchive out;
    QSet<QString> seen;
    qint64 readUpTo = 0;
    const QString bar = QStringLiteral("|");
    for (const QString& line : storage::splitLines(index)) {
        const QStringList fields = storage::recordFields(bar, line);
        if (fields.size() < 3 || fields.at(0).isEmpty() || seen.contains(fields.at(0)))
            continue;
        const auto start = TextIndexLine::plainNumber(fields.at(1));
        const auto length = TextIndexLine::plainNumber(fields.at(2));
        // Texts stand in index order without overlapping: a line that says otherwise is not trusted.
        if (!start || !length || *start - 1 < readUpTo || *length < 1 || *start - 1 + *length > bundle.size())
            continue;
        readUpTo = *start - 1 + *length;
        seen.insert(fields.at(0));
        out.indexLines.append(TextIndexLine::make(fields.at(0), out.bundle.size() + 1, *length));
        out.bundle += QByteArrayView(bundle).sliced(qsizetype(*start - 1), qsizetype(*length));
    }
    return out;
}

QString damagedArchiveName(const QString& archivePath)
{
    for (int n = 1; n <= 100; ++n) {
        const QString name = archivePath + QStringLiteral(".damaged") + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        if (!QFileInfo::exists(name))
            return name;
    }
    return {};
}

} // namespace search
