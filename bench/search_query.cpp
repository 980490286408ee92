// Full-text search over realistic libraries (mixed Chinese and Latin text, about 2:1 under deflate):
// the first search after start (texts read, inflated and lower-cased) and warm searches (texts kept), each
// beside one-core zlib inflate of the same texts measured in the same run, and the memory the kept texts
// take against their plain size. Sizes: 1x, 4x and 16x of 12.5 MB, then 10,000 notes / 200 MB in 30
// libraries of skewed sizes. The generated folders stay in the temporary folder for later runs.
// Run by hand: search_query [largest MB, default 200]
#include "bench/support/RealisticText.h"
#include "search/LibrarySearch.h"
#include "search/ResidentTexts.h"
#include "search/SearchQuery.h"
#include "search/TextArchive.h"
#include "search/TextIndexLine.h"
#include "storage/Catalogue.h"
#include "storage/CatalogueFile.h"
#include "storage/LibraryIndexLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

struct Corpus {
    QString folder;     // BackupDir, with the catalogue in it
    qint64 plainBytes = 0;
    int notes = 0;
    int libraries = 0;
    QString catalogue() const { return folder + "catalogue.KUU"; }
};

QString id(qint64 prefix, int n) { return QString::number(prefix + n); }

// Notes of a heavy-tailed size around meanBytes, spread over libraries of skewed size.
Corpus makeCorpus(int notes, qint64 totalBytes, int libraries)
{
    Corpus c;
    c.notes = notes;
    c.libraries = libraries;
    c.folder = QDir::tempPath() + QStringLiteral("/quillory-bench-search-%1-%2-%3/").arg(notes).arg(totalBytes).arg(libraries);
    QFile stamp(c.folder + "complete");
    if (stamp.exists() && stamp.open(QIODevice::ReadOnly)) {
        c.plainBytes = stamp.readAll().toLongLong();
        return c;
    }
    QDir().mkpath(c.folder);
    bench::RealisticText text(42);
    std::mt19937_64 rng(7);
    std::lognormal_distribution<double> size(0.0, 1.2);
    // Library l holds a share proportional to 1 / (l + 1).
    std::vector<double> share;
    double sum = 0;
    for (int l = 0; l < libraries; ++l)
        share.push_back(sum += 1.0 / (l + 1));
    std::vector<std::vector<int>> notesOf(static_cast<size_t>(libraries));
    for (int n = 0; n < notes; ++n) {
        const double pick = std::uniform_real_distribution<double>(0, sum)(rng);
        notesOf[size_t(std::lower_bound(share.begin(), share.end(), pick) - share.begin())].push_back(n);
    }
    std::vector<double> weights(static_cast<size_t>(notes), 0.0);
    double weightSum = 0;
    for (double& w : weights)
        weightSum += (w = size(rng));
    storage::Catalogue catalogue = storage::Catalogue::empty();
    for (int l = 0; l < libraries; ++l) {
        const QString libraryId = id(100000000000000000, l);
        catalogue.addLibrary(libraryId, text.title());
        search::TextArchive archive;
        QString slice;
        for (int n : notesOf[size_t(l)]) {
            const QString noteId = id(200000000000000000, n);
            const int bytes = std::max(200, int(double(totalBytes) * weights[size_t(n)] / weightSum));
            const QByteArray body = text.utf8(bytes);
            archive.indexLines.append(search::TextIndexLine::make(noteId, archive.bundle.size() + 1, body.size()));
            archive.bundle += body;
            slice += storage::LibraryIndexLine::build(text.title(), noteId, 1, 0);
        }
        c.plainBytes += archive.bundle.size();
        catalogue.storeSlice(libraryId, slice);
        archive.save(search::TextArchive::path(c.folder, libraryId));
    }
    storage::CatalogueFile::save(c.catalogue(), catalogue);
    if (stamp.open(QIODevice::WriteOnly))
        stamp.write(QByteArray::number(c.plainBytes));
    return c;
}

class CountingSink : public search::SearchSink {
public:
    int rows = 0;
    void addHit(const search::SearchHit&) override { ++rows; }
    bool stopRequested() override { return false; }
};

double seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

int search(const Corpus& c, const QString& query, int type = 1)
{
    QStringList terms;
    const int mode = search::SplitQuery(query, terms);
    CountingSink sink;
    search::SearchAllLibraries(type, terms, mode, sink, {c.catalogue(), c.folder});
    return sink.rows;
}

// One-core zlib inflate of the libraries' texts: each archive's entries deflated with zlib alone (the
// level the archives use), then timed inflating back.
double inflateBaseline(const Corpus& c)
{
    std::vector<QByteArray> packed;
    std::vector<qsizetype> plainSizes;
    for (const QFileInfo& f : QDir(c.folder).entryInfoList({"*.BUU"}, QDir::Files)) {
        const auto loaded = search::TextArchive::load(f.filePath());
        for (const QByteArray& plain : {loaded.archive.indexText().toUtf8(), loaded.archive.bundle}) {
            uLongf size = compressBound(uLong(plain.size()));
            QByteArray out(qsizetype(size), Qt::Uninitialized);
            compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.constData()),
                      uLong(plain.size()), Z_DEFAULT_COMPRESSION);
            out.resize(qsizetype(size));
            packed.push_back(out);
            plainSizes.push_back(plain.size());
        }
    }
    QElapsedTimer t;
    t.start();
    for (size_t i = 0; i < packed.size(); ++i) {
        QByteArray out(plainSizes[i], Qt::Uninitialized);
        uLongf size = uLongf(out.size());
        uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(packed[i].constData()),
                   uLong(packed[i].size()));
    }
    return seconds(t);
}

// The archives read one after the other as the search's reader does it (file, unscramble, ZIP entries).
double archiveReads(const Corpus& c)
{
    QElapsedTimer t;
    t.start();
    for (const QFileInfo& f : QDir(c.folder).entryInfoList({"*.BUU"}, QDir::Files))
        search::TextArchive::load(f.filePath());
    return seconds(t);
}

void measure(const char* label, const Corpus& c)
{
    search::ResidentTexts& held = search::ResidentTexts::instance();
    held.clear();
    const double inflate = inflateBaseline(c);
    const double reads = archiveReads(c);
    QElapsedTimer t;
    t.start();
    search(c, QStringLiteral("预算"));
    const double cold = seconds(t);
    const double ratio = double(held.residentBytes()) / double(held.plainBytes());

    const QStringList queries = {QStringLiteral("丁"), QStringLiteral("ab"), QStringLiteral("QUILLORYX"),
                                 QStringLiteral("丂 cd"), QStringLiteral("丂丂|zzzz")};
    std::printf("%-26s %6d notes %8.1f MB  inflate %7.3f s  first search %7.3f s (%.2fx)  "
                "archive reads alone %7.3f s (%.2fx)  kept %.3fx plain\n",
                label, c.notes, double(c.plainBytes) / 1e6, inflate, cold, cold / inflate, reads, reads / inflate,
                ratio);
    for (int type : {1, 0}) {
        for (const QString& q : type == 1 ? queries : queries.mid(0, 1)) {
            int rows = 0;
            double best = 1e9;
            for (int r = 0; r < 5; ++r) {
                t.restart();
                rows = search(c, q, type);
                best = std::min(best, seconds(t));
            }
            std::printf("    warm %-14s %-12s %7.1f ms  %6d rows  (%.3fx inflate)\n", q.toUtf8().constData(),
                        type == 1 ? "texts too" : "titles only", best * 1e3, rows, best / inflate);
        }
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 largest = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 200) * 1000 * 1000;
    std::printf("threads %d\n", QThread::idealThreadCount());
    const qint64 base = largest / 16;
    const int baseNotes = 10000 / 16;
    for (int scale : {1, 4, 16}) {
        const QByteArray label = "scale " + QByteArray::number(scale) + "x, 1 library";
        measure(label.constData(), makeCorpus(baseNotes * scale, base * scale, 1));
    }
    measure("30 libraries", makeCorpus(10000, largest, 30));
    return 0;
}
