// Full-text search over realistic libraries (mixed Chinese and Latin text, about 2:1 under deflate).
// The first search after start (texts read, inflated and lower-cased), each in a fresh process as a user
// meets it, the memory it keeps faulted in for the first time included, with the archive files in the page
// cache and dropped from it, beside one-core zlib inflate of the archives' own deflate data into memory
// already touched, measured in the same runs, and the CPU time of both. Beside them: what first touching
// as much fresh memory as the search keeps costs in that process (ordinary and huge pages), one-core
// libdeflate inflate (what the search inflates its pieces with), and the earlier whole-file read (read,
// unscramble, inflate, then lower-case); the process's resident set after the first search
// (/proc/self/statm) against the plain text; ten kinds of query with the texts kept, each beside an
// index-backed peer's answer (TrigramPeer.h), its build time and file size beside ours, and beside the
// floor of any search without an index: every kept byte read once by the same threads. Sizes: one library
// of 12.5, 50 and 200 MB, then 200 MB / 10,000 notes in 8 and in 30 libraries of skewed sizes. Every
// figure is repeated and printed as min / median / max; ratios are taken run by run. The generated
// folders stay in the temporary folder.
// Run by hand: search_query [largest MB, default 200] [runs, default 5] [libraries: 1, 8 or 30; default all]
// [warm: only the searches with the texts kept, beside the peer; first: only the first searches, and of
// one library only the smallest]
#include "bench/support/RealisticText.h"
#include "bench/support/Spread.h"
#include "bench/support/TrigramPeer.h"
#include "platform/core/HugePageBuffer.h"
#include "platform/core/ScrambledFile.h"
#include "platform/core/ZipArchive.h"
#include "search/FoldedArchive.h"
#include "search/HelperThreads.h"
#include "search/LibrarySearch.h"
#include "search/ParsedCatalogue.h"
#include "search/ResidentTexts.h"
#include "search/SearchQuery.h"
#include "search/TextArchive.h"
#include "search/TextIndexLine.h"
#include "storage/Catalogue.h"
#include "storage/CatalogueFile.h"
#include "storage/LibraryIndexLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

namespace {

struct Corpus {
    QString folder; // BackupDir, with the catalogue in it
    qint64 plainBytes = 0;
    int notes = 0;
    int libraries = 0;
    QString catalogue() const { return folder + "catalogue.KUU"; }
    QFileInfoList archives() const { return QDir(folder).entryInfoList({"*.BUU"}, QDir::Files, QDir::Name); }
};

QString id(qint64 prefix, int n) { return QString::number(prefix + n); }

// Notes of a heavy-tailed size spread over libraries of skewed size (library l holds a share
// proportional to 1 / (l + 1)).
Corpus makeCorpus(int notes, qint64 totalBytes, int libraries)
{
    Corpus c;
    c.notes = notes;
    c.libraries = libraries;
    c.folder = QDir::tempPath()
        + QStringLiteral("/quillory-bench-search-%1-%2-%3/").arg(notes).arg(totalBytes).arg(libraries);
    QFile stamp(c.folder + "complete");
    if (stamp.exists() && stamp.open(QIODevice::ReadOnly)) {
        c.plainBytes = stamp.readAll().toLongLong();
        return c;
    }
    QDir().mkpath(c.folder);
    bench::RealisticText text(42);
    std::mt19937_64 rng(7);
    std::lognormal_distribution<double> size(0.0, 1.2);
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

int search(const Corpus& c, const QString& query, int type = 1)
{
    QStringList terms;
    const int mode = search::SplitQuery(query, terms);
    CountingSink sink;
    search::SearchAllLibraries(type, terms, mode, sink, {c.catalogue(), c.folder});
    return sink.rows;
}

// A search after start: nothing kept from an earlier one.
void firstSearch(const Corpus& c)
{
    search::ResidentTexts::instance().clear();
    search::ParsedCatalogue::dropKept();
    search(c, QStringLiteral("预算"));
}

// The archives' own deflate data (index and bundle entries), for the baseline.
struct Packed {
    QByteArray stored;
    qint64 size = 0;
};

std::vector<Packed> packedEntries(const Corpus& c)
{
    std::vector<Packed> packed;
    for (const QFileInfo& f : c.archives()) {
        QByteArray zip;
        platform::readScrambledFile(f.filePath(), zip);
        for (const char* name : {search::TextArchive::kIndexEntry, search::TextArchive::kBundleEntry}) {
            const platform::ZipRawEntry raw = platform::readZipEntryRaw(zip, QString::fromLatin1(name), 0);
            packed.push_back({raw.stored, raw.size});
        }
    }
    return packed;
}

// Buffers for the baseline, one per entry, touched once before any run: the least a read costs is the
// inflate itself, into memory already mapped.
std::vector<QByteArray> touchedBuffers(const std::vector<Packed>& packed)
{
    std::vector<QByteArray> buffers;
    for (const Packed& p : packed)
        buffers.emplace_back(qsizetype(p.size), '\0');
    return buffers;
}

// One-core zlib inflate of every entry, into its touched buffer.
void inflateAll(const std::vector<Packed>& packed, std::vector<QByteArray>& buffers)
{
    for (size_t i = 0; i < packed.size(); ++i) {
        const Packed& p = packed[i];
        QByteArray& out = buffers[i];
        z_stream s{};
        inflateInit2(&s, -MAX_WBITS);
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p.stored.constData()));
        s.avail_in = uInt(p.stored.size());
        s.next_out = reinterpret_cast<Bytef*>(out.data());
        s.avail_out = uInt(out.size());
        if (inflate(&s, Z_FINISH) != Z_STREAM_END)
            std::fprintf(stderr, "baseline inflate failed\n");
        inflateEnd(&s);
    }
}

// The same with libdeflate, the whole entry at once.
void inflateAllWhole(const std::vector<Packed>& packed, std::vector<QByteArray>& buffers)
{
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    for (size_t i = 0; i < packed.size(); ++i) {
        const Packed& p = packed[i];
        QByteArray& out = buffers[i];
        if (libdeflate_deflate_decompress(d, p.stored.constData(), size_t(p.stored.size()), out.data(),
                                          size_t(out.size()), nullptr) != LIBDEFLATE_SUCCESS)
            std::fprintf(stderr, "libdeflate inflate failed\n");
    }
    libdeflate_free_decompressor(d);
}

// The earlier way of a first search's reads: each file read and unscrambled whole, inflated, then folded.
void wholeFileReads(const Corpus& c)
{
    for (const QFileInfo& f : c.archives()) {
        const search::TextArchive::LoadResult loaded = search::TextArchive::load(f.filePath());
        const search::FoldedArchive folded = search::FoldedArchive::fold(loaded.archive);
        (void)folded;
    }
}

// Every file of the corpus made durable and dropped from the page cache.
void dropFromPageCache(const Corpus& c)
{
    QFileInfoList files = c.archives();
    files.append(QFileInfo(c.catalogue()));
    for (const QFileInfo& f : files) {
        const int fd = ::open(QFile::encodeName(f.filePath()).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fsync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The share of the archives' pages in the page cache (mincore).
double cachedShare(const Corpus& c)
{
    qint64 pages = 0;
    qint64 cached = 0;
    const long page = sysconf(_SC_PAGESIZE);
    for (const QFileInfo& f : c.archives()) {
        const int fd = ::open(QFile::encodeName(f.filePath()).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        const size_t size = size_t(f.size());
        void* map = size ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
        if (map != MAP_FAILED) {
            std::vector<unsigned char> in((size + size_t(page) - 1) / size_t(page));
            if (::mincore(map, size, in.data()) == 0)
                for (unsigned char b : in) {
                    ++pages;
                    cached += b & 1;
                }
            ::munmap(map, size);
        }
        ::close(fd);
    }
    return pages ? double(cached) / double(pages) : 0;
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// Seconds to fault in `bytes` of fresh memory, page by page.
double firstTouch(qint64 bytes, bool hugePages)
{
    const auto start = std::chrono::steady_clock::now();
    if (hugePages) {
        platform::HugePageBuffer memory(size_t(qMax<qint64>(bytes, 1)));
        for (size_t at = 0; at < memory.size(); at += 4096)
            memory.data()[at] = 1;
    } else {
        const size_t size = size_t(qMax<qint64>(bytes, 1));
        void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map != MAP_FAILED) {
            for (size_t at = 0; at < size; at += 4096)
                static_cast<volatile char*>(map)[at] = 1;
            ::munmap(map, size);
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// In a fresh process: one first search, its time and CPU time, the resident set before and after it and
// its peak, then what first touching as much fresh memory as the search added costs here.
int firstSearchChild(const QString& folder)
{
    Corpus c;
    c.folder = folder;
    const qint64 before = residentBytes();
    const double cpu = bench::cpuSeconds();
    const double wall = bench::timeRuns(1, [&] { search(c, QStringLiteral("预算")); }).front();
    const double searchCpu = bench::cpuSeconds() - cpu;
    const qint64 after = residentBytes();
    const qint64 peak = peakResidentBytes();
    std::printf("%.6f %.6f %lld %lld %lld %lld %.6f %.6f\n", wall, searchCpu, static_cast<long long>(before),
                static_cast<long long>(after), static_cast<long long>(peak),
                static_cast<long long>(search::ResidentTexts::instance().plainBytes()),
                firstTouch(after - before, false), firstTouch(after - before, true));
    return 0;
}

struct FirstRun {
    double wall = 0;
    double cpu = 0;
    double whole = 0; // the process's resident set after the search, over the plain text
    double grown = 0; // what the search added to it, over the plain text
    double peak = 0;
    double touch = 0;     // first touch of as much fresh memory, ordinary pages
    double touchHuge = 0; // the same in huge pages
};

FirstRun firstSearchRun(const Corpus& c)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--first", c.folder});
    child.waitForFinished(-1);
    const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
    if (f.size() < 8 || f[5].toDouble() <= 0) {
        std::fprintf(stderr, "first search child failed\n");
        return {};
    }
    const double plain = f[5].toDouble();
    return {f[0].toDouble(), f[1].toDouble(), f[3].toDouble() / plain, (f[3].toDouble() - f[2].toDouble()) / plain,
            f[4].toDouble() / plain, f[6].toDouble(), f[7].toDouble()};
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QString("?");
}

struct QueryKind {
    const char* what;
    QString query;
};

// The queries asked of the texts kept and of the peer: terms taken from the generated text itself.
std::vector<QueryKind> queryKinds()
{
    const QString sample = bench::RealisticText(99).text(4000);
    QString han;  // the first run of six Chinese characters
    QString word; // the first Latin word of five letters or more
    for (qsizetype i = 0; i < sample.size() && (han.isEmpty() || word.isEmpty()); ++i) {
        qsizetype j = i;
        if (sample.at(i).unicode() >= 0x4E00 && sample.at(i).unicode() < 0xA000) {
            while (j < sample.size() && sample.at(j).unicode() >= 0x4E00 && sample.at(j).unicode() < 0xA000)
                ++j;
            if (han.isEmpty() && j - i >= 6)
                han = sample.mid(i, 6);
        } else if (sample.at(i).isLower()) {
            while (j < sample.size() && sample.at(j).isLower())
                ++j;
            if (word.isEmpty() && j - i >= 5)
                word = sample.mid(i, j - i);
        }
        i = qMax(i, j - 1);
    }
    return {
        {"one Chinese character", han.left(1)},
        {"two Chinese characters", han.left(2)},
        {"three Chinese characters", han.left(3)},
        {"six Chinese characters", han},
        {"a Latin word", word},
        {"the same word in capitals", word.toUpper()},
        {"a Latin word found nowhere", QStringLiteral("QUILLORYX")},
        {"three Chinese characters found nowhere", QStringLiteral("龘龘龘")},
        {"two terms, both (space)", han.left(3) + u' ' + word},
        {"two terms, either (bar), neither found", QStringLiteral("龘龘龘|zzzz")},
    };
}

double inMegabytes(qint64 bytes) { return double(bytes) / 1e6; }

// The floor of any search that reads every kept text: as many bytes as the texts kept, in the same kind of
// memory, read once by the search's own threads (one sum of 64-bit words per 1 MiB block, blocks taken in
// turn as the search takes its blocks of notes), with nothing compared.
class MemoryReadFloor {
public:
    explicit MemoryReadFloor(qint64 bytes) : m_memory(size_t(qMax<qint64>(bytes, 8)))
    {
        std::memset(m_memory.data(), 'a', m_memory.size());
    }
    double seconds()
    {
        constexpr size_t kBlock = 1024 * 1024;
        const size_t blocks = (m_memory.size() + kBlock - 1) / kBlock;
        std::atomic<size_t> next = 0;
        std::atomic<quint64> total = 0;
        return bench::timeRuns(1, [&] {
            search::runOnHelpers(
                [&] {
                    quint64 sum = 0;
                    for (size_t b; (b = next++) < blocks;) {
                        const size_t end = std::min(m_memory.size(), (b + 1) * kBlock) / 8 * 8;
                        for (size_t at = b * kBlock; at < end; at += 8) {
                            quint64 word;
                            std::memcpy(&word, m_memory.data() + at, 8);
                            sum += word;
                        }
                    }
                    total += sum;
                },
                int(std::min<size_t>(blocks, size_t(QThread::idealThreadCount()))));
        }).front();
    }

private:
    platform::HugePageBuffer m_memory;
};

// Searches with the texts kept, each beside the index-backed peer's answer to the same query, side by side
// in every run. firstSearchMedian: the first search's median from fresh processes (0: timed here, once).
void warmSearches(const Corpus& c, int runs, double inflateMedian, double firstSearchMedian)
{
    const double fold = bench::timeRuns(1, [&] { firstSearch(c); }).front();
    qint64 archiveBytes = 0;
    for (const QFileInfo& f : c.archives())
        archiveBytes += f.size();
    bench::TrigramPeer peer(c.folder, c.catalogue());
    std::printf("  note-book: no index; archives %.1f MB on disk, texts read and lower-cased by the first search "
                "in %.3f s (%s); kept in memory %.1f MB\n",
                inMegabytes(archiveBytes), firstSearchMedian > 0 ? firstSearchMedian : fold,
                firstSearchMedian > 0 ? "median of the fresh processes" : "this process, once",
                inMegabytes(search::ResidentTexts::instance().residentBytes()));
    std::printf("  peer (SQLite %s FTS5, trigram): index built in %.1f s, file %.1f MB (%.2fx the archives)\n",
                sqlite3_libversion(), peer.buildSeconds(), inMegabytes(peer.fileBytes()),
                double(peer.fileBytes()) / double(qMax<qint64>(1, archiveBytes)));
    MemoryReadFloor floor(search::ResidentTexts::instance().plainBytes());
    for (const QueryKind& kind : queryKinds()) {
        QStringList terms;
        search::SplitQuery(kind.query, terms);
        const bool matchQuery = bench::TrigramPeer::throughIndex(terms);
        int rows = 0;
        int peerRows = 0;
        std::vector<double> ours, oursCpu, theirs, floors;
        for (int r = 0; r < runs; ++r) {
            floors.push_back(floor.seconds());
            const double cpu = bench::cpuSeconds();
            ours.push_back(bench::timeRuns(1, [&] { rows = search(c, kind.query); }).front());
            oursCpu.push_back(bench::cpuSeconds() - cpu);
            theirs.push_back(bench::timeRuns(1, [&] { peerRows = peer.count(kind.query); }).front());
        }
        std::printf("  %s \"%s\": %d rows, the peer %d%s\n", kind.what, kind.query.toUtf8().constData(), rows,
                    peerRows, rows == peerRows ? "" : " (DIFFERENT)");
        bench::printSpread("    note-book, texts kept", bench::spreadOf(ours));
        bench::printSpread("    its CPU time, every thread", bench::spreadOf(oursCpu));
        bench::printSpread(matchQuery ? "    peer, MATCH through the index" : "    peer, instr() over every row",
                           bench::spreadOf(theirs));
        bench::printRatio("    note-book / peer, run by run", bench::ratioSpread(ours, theirs));
        bench::printSpread("    every kept byte read once, no comparing", bench::spreadOf(floors));
        bench::printRatio("    note-book / that read, run by run", bench::ratioSpread(ours, floors));
        if (inflateMedian > 0)
            std::printf("  %-46s %9.3fx of the inflate median\n", "", bench::spreadOf(ours).median / inflateMedian);
    }
    search::ResidentTexts::instance().clear();
}

void measure(const char* label, const Corpus& c, int runs, bool warmOnly, bool firstOnly)
{
    std::printf("\n%s: %d notes, %.1f MB of text, %d archive(s); load average %s\n", label, c.notes,
                double(c.plainBytes) / 1e6, int(c.archives().size()), loadAverage().toLatin1().constData());
    if (warmOnly) {
        warmSearches(c, runs, 0, 0);
        std::printf("  load average after: %s\n", loadAverage().toLatin1().constData());
        std::fflush(stdout);
        return;
    }
    const std::vector<Packed> packed = packedEntries(c);
    std::vector<QByteArray> buffers = touchedBuffers(packed);
    std::vector<double> inflate, wholeInflate, warm, cold, whole, cachedAtCold, inflateCpu, warmCpu, coldCpu;
    std::vector<double> touch, touchHuge, resident, grown, peak;
    firstSearchRun(c); // the files in the page cache
    for (int r = 0; r < runs; ++r) {
        // Side by side in each run, so that load hitting one hits the others.
        const double cpu = bench::cpuSeconds();
        inflate.push_back(bench::timeRuns(1, [&] { inflateAll(packed, buffers); }).front());
        inflateCpu.push_back(bench::cpuSeconds() - cpu);
        wholeInflate.push_back(bench::timeRuns(1, [&] { inflateAllWhole(packed, buffers); }).front());
        const FirstRun cached = firstSearchRun(c);
        warm.push_back(cached.wall);
        warmCpu.push_back(cached.cpu);
        touch.push_back(cached.touch);
        touchHuge.push_back(cached.touchHuge);
        resident.push_back(cached.whole);
        grown.push_back(cached.grown);
        peak.push_back(cached.peak);
        dropFromPageCache(c);
        cachedAtCold.push_back(cachedShare(c));
        const FirstRun dropped = firstSearchRun(c);
        cold.push_back(dropped.wall);
        coldCpu.push_back(dropped.cpu);
        whole.push_back(bench::timeRuns(1, [&] { wholeFileReads(c); }).front());
    }
    bench::printSpread("  one-core inflate into touched memory (baseline)", bench::spreadOf(inflate));
    bench::printSpread("  one-core libdeflate inflate, the same", bench::spreadOf(wholeInflate));
    bench::printSpread("  first search, files in the page cache", bench::spreadOf(warm));
    bench::printSpread("  first search, files dropped from the cache", bench::spreadOf(cold));
    bench::printSpread("  first touch of the memory kept, 4 KB pages", bench::spreadOf(touch));
    bench::printSpread("  the same in huge pages", bench::spreadOf(touchHuge));
    bench::printSpread("  earlier whole-file read and fold, cached", bench::spreadOf(whole));
    bench::printRatio("  first search cached / inflate", bench::ratioSpread(warm, inflate));
    bench::printRatio("  first search dropped / inflate", bench::ratioSpread(cold, inflate));
    bench::printRatio("  first touch, 4 KB pages / inflate", bench::ratioSpread(touch, inflate));
    bench::printRatio("  earlier whole-file read / inflate", bench::ratioSpread(whole, inflate));
    bench::printRatio("  first search cached / libdeflate inflate", bench::ratioSpread(warm, wholeInflate));
    bench::printSpread("  CPU of the baseline inflate", bench::spreadOf(inflateCpu));
    bench::printSpread("  CPU of the first search, cached", bench::spreadOf(warmCpu));
    bench::printRatio("  first search CPU / inflate CPU", bench::ratioSpread(warmCpu, inflateCpu));
    bench::printRatio("  the same, files dropped from the cache", bench::ratioSpread(coldCpu, inflateCpu));
    std::printf("  %-46s %9.1f%%\n", "archive pages still cached at the cold start",
                100 * *std::max_element(cachedAtCold.begin(), cachedAtCold.end()));

    bench::printRatio("  resident set after first search / plain text", bench::spreadOf(resident));
    bench::printRatio("  what the search added to it / plain text", bench::spreadOf(grown));
    bench::printRatio("  peak resident set / plain text", bench::spreadOf(peak));

    if (!firstOnly)
        warmSearches(c, runs, bench::spreadOf(inflate).median, bench::spreadOf(warm).median);
    search::ResidentTexts::instance().clear();
    std::printf("  load average after: %s\n", loadAverage().toLatin1().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--first")
        return firstSearchChild(QString::fromLocal8Bit(argv[2]));
    const qint64 largest = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 200) * 1000 * 1000;
    const int runs = argc > 2 ? std::max(5, QByteArray(argv[2]).toInt()) : 5;
    std::printf("threads %d, %d runs each\n", QThread::idealThreadCount(), runs);
    const int only = argc > 3 ? QByteArray(argv[3]).toInt() : 0;
    const bool warmOnly = argc > 4 && QByteArray(argv[4]) == "warm";
    const bool firstOnly = argc > 4 && QByteArray(argv[4]) == "first";
    const qint64 base = largest / 16;
    const int baseNotes = 10000 / 16;
    if (only == 0 || only == 1)
        for (int scale : firstOnly ? std::vector<int>{1} : std::vector<int>{1, 4, 16}) {
            const QByteArray label = "one library, scale " + QByteArray::number(scale) + "x";
            measure(label.constData(), makeCorpus(baseNotes * scale, base * scale, 1), runs, warmOnly, firstOnly);
        }
    for (int libraries : {8, 30})
        if (only == 0 || only == libraries)
            measure(QByteArray::number(libraries).append(" libraries").constData(),
                    makeCorpus(10000, largest, libraries), runs, warmOnly, firstOnly);
    return 0;
}
