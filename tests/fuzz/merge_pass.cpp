// Pending texts merged by a whole pass into whatever archive file the input holds: the pass never throws
// and never stops at a library, every archive it writes reads whole in libzip (its CRCs checked) and the
// same through its piece table, and every pending text it took stands in the archive.
//
// Input: two bytes (little-endian) give the length of the archive's unscrambled bytes, which follow (none:
// no archive file); the rest is pending texts separated by 0x1E, each opened by one byte that picks its
// note. A second library with one pending text always follows the first.
#include "platform/core/ScrambledFile.h"
#include "platform/core/ZipArchive.h"
#include "search/MergePass.h"
#include "search/StoredText.h"
#include "search/TextArchive.h"
#include "search/TextMerge.h"
#include "storage/PendingTextFile.h"
#include "storage/RecordField.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QString kLibA = QStringLiteral("100000000000000001");
const QString kLibB = QStringLiteral("900000000000000009");

// Ends the run, naming the line, when a property does not hold.
void check(bool ok, int line = __builtin_LINE())
{
    if (!ok) {
        std::fprintf(stderr, "merge_pass: the check at line %d failed\n", line);
        std::abort();
    }
}

QString noteId(int n) { return QStringLiteral("2000000000000000%1").arg(n, 2, 10, QLatin1Char('0')); }

// The archive file as libzip reads it whole, CRCs checked; the piece-table read must agree.
search::TextArchive readBack(const QString& path)
{
    QByteArray plain;
    check(platform::readScrambledFile(path, plain) == platform::FileReadStatus::Ok);
    const platform::ZipReadResult whole = platform::readZip(plain);
    check(whole.ok() && whole.entries.size() == 2);
    check(whole.entries.at(0).name == QLatin1String(search::TextArchive::kIndexEntry));
    check(whole.entries.at(1).name == QLatin1String(search::TextArchive::kBundleEntry));
    const search::TextArchive::LoadResult pieced = search::TextArchive::fromZip(plain);
    check(pieced.status == search::TextArchive::Status::Loaded);
    check(pieced.archive.indexText().toUtf8() == whole.entries.at(0).data);
    check(pieced.archive.bundle == whole.entries.at(1).data);
    return pieced.archive;
}

// The texts the archive gives note id, in index order.
QList<QByteArray> textsOf(const search::TextArchive& a, const QString& id)
{
    QList<QByteArray> texts;
    const QString bar = QStringLiteral("|");
    for (const QString& line : a.indexLines) {
        const QStringList f = storage::recordFields(bar, line);
        if (f.size() >= 3 && f.at(0) == id)
            texts.append(a.bundle.mid(f.at(1).toLongLong() - 1, f.at(2).toLongLong()));
    }
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype zipLength = qMin<qsizetype>(uchar(bytes[0]) | uchar(bytes[1]) << 8, bytes.size() - 2);
    const QByteArray zip = bytes.mid(2, zipLength);

    // In memory where it can be: the pass syncs every file it writes.
    QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isDir() ? QStringLiteral("/dev/shm/qy-merge-XXXXXX")
                                                                    : QDir::tempPath() + QStringLiteral("/qy-merge-XXXXXX"));
    const QString folder = dir.path() + QLatin1Char('/');
    const QString archiveA = search::TextArchive::path(folder, kLibA);
    if (!zip.isEmpty())
        check(platform::writeScrambledFile(archiveA, zip));
    // Whether the archive read keeps the invariants (a damaged one is salvaged into one that does): then
    // a deletion takes the note's every line.
    const search::TextArchive::LoadResult before = search::TextArchive::fromZip(zip);
    const bool canonical = before.status != search::TextArchive::Status::Loaded || search::TextMerge::isCanonical(before.archive);

    QMap<QString, QByteArray> last; // note id -> its stored text, from the last pending text for it
    const QList<QByteArray> records = bytes.mid(2 + zipLength).split('\x1E');
    for (qsizetype i = 0; i < records.size() && i < 16; ++i) {
        const QByteArray& r = records.at(i);
        if (r.isEmpty())
            continue;
        const QString id = noteId(uchar(r[0]) % 8);
        // One pending file per note: a later one replaces it, as a later save does.
        storage::PendingTextFile::write(folder + kLibA + QLatin1Char('-') + id + QStringLiteral(".BUN"), r.mid(1));
        last[id] = search::storedText(r.mid(1));
    }
    storage::PendingTextFile::write(folder + kLibB + QLatin1Char('-') + noteId(1) + QStringLiteral(".BUN"), "b");

    const search::MergePass::Report report = search::MergePass(folder, {}).run();
    check(report.problems.isEmpty() && !report.stopped);
    check(QDir(folder).entryList({QStringLiteral("*.BUN")}, QDir::Files).isEmpty());
    check(readBack(search::TextArchive::path(folder, kLibB)).bundle == "b\r\n");

    if (last.isEmpty())
        return 0; // no pending text for it: the file is left as it was
    if (!QFile::exists(archiveA)) {
        for (const QByteArray& text : last)
            check(text.isEmpty());
        return 0;
    }
    const search::TextArchive a = readBack(archiveA);
    if (!canonical)
        return 0; // merged line by line, as the rule reads: its lines need not lead to the texts
    check(search::TextMerge::isCanonical(a));
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
        const QList<QByteArray> texts = textsOf(a, it.key());
        check(it.value().isEmpty() ? texts.isEmpty() : texts == QList<QByteArray>{it.value()});
    }
    return 0;
}
