// Reading a text archive: the bundle entry read whole out of the ZIP (inflate and CRC check), the whole file
// read and lower-cased as the search did it before (read, unscramble, inflate, fold), and the file read and
// lower-cased piece by piece on the worker threads as the search does it now; each beside one zlib inflate
// of the entry's own deflate data on one core, measured in the same run. Every figure is repeated and
// printed as min / median / max, with the ratios taken run by run.
// Sizes: 625, 2,500 and 10,000 notes (about 12, 50 and 200 MB). Run by hand: search_archive_read [runs]
#include "search_merge_library.h"

#include "bench/support/Spread.h"
#include "platform/core/ZipArchive.h"
#include "search/FoldedArchive.h"
#include "search/PiecedArchiveFold.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>

namespace {

void measure(int notes, int runs, const QString& folder)
{
    const search::TextArchive& lib = benchlib::library(notes);
    const QString path = search::TextArchive::path(folder, "100000000000000001");
    lib.save(path);
    const QByteArray zip = lib.toZip();
    const QString name = QString::fromLatin1(search::TextArchive::kBundleEntry);
    const platform::ZipRawEntry raw = platform::readZipEntryRaw(zip, name, 0);

    std::vector<double> inflate, entry, whole, pieces;
    for (int r = 0; r < runs; ++r) {
        inflate.push_back(bench::timeRuns(1, [&] { benchlib::inflateRaw(raw.stored, raw.size); }).front());
        entry.push_back(bench::timeRuns(1, [&] { platform::readZipEntry(zip, name); }).front());
        whole.push_back(bench::timeRuns(1, [&] {
            const search::TextArchive::LoadResult loaded = search::TextArchive::load(path);
            search::FoldedArchive::fold(loaded.archive);
        }).front());
        malloc_trim(0);
        pieces.push_back(bench::timeRuns(1, [&] {
            if (!search::foldArchivePieces(path))
                std::fprintf(stderr, "the archive was not read in pieces\n");
        }).front());
        malloc_trim(0);
    }
    std::printf("\n%d notes, %.1f MB of text\n", notes, double(lib.bundle.size()) / 1e6);
    bench::printSpread("  one-core inflate of the entry (baseline)", bench::spreadOf(inflate));
    bench::printSpread("  bundle entry read whole", bench::spreadOf(entry));
    bench::printSpread("  whole file read and folded (before)", bench::spreadOf(whole));
    bench::printSpread("  file read and folded in pieces", bench::spreadOf(pieces));
    bench::printRatio("  entry read whole / inflate", bench::ratioSpread(entry, inflate));
    bench::printRatio("  whole file and fold / inflate", bench::ratioSpread(whole, inflate));
    bench::printRatio("  pieces and fold / inflate", bench::ratioSpread(pieces, inflate));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(5, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    for (int notes : {625, 2500, 10000})
        measure(notes, runs, dir.path() + "/");
    return 0;
}
