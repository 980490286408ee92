// Where the time of one merge pass goes, phase by phase, on a library of argv[1] notes (by hand).
#include "search_merge_library.h"

#include "bench/support/Spread.h"
#include "platform/core/ScrambledFile.h"
#include "search/StoredTextArchive.h"
#include "search/TextMerge.h"

#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    // Defaults: 2,500 notes and one saved note per round.
    const int notes = argc > 1 ? std::atoi(argv[1]) : 2500;
    const int saves = argc > 2 ? std::atoi(argv[2]) : 1;
    const search::TextArchive& lib = benchlib::library(notes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("100000000000000001.BUU"));
    lib.save(path);
    std::vector<double> read, load, merge, stored, save;
    for (int r = 0; r < 5; ++r) {
        auto t = std::chrono::steady_clock::now();
        {
            QByteArray plain;
            platform::readScrambledFile(path, plain);
            read.push_back(benchlib::seconds(t));
        }
        t = std::chrono::steady_clock::now();
        search::StoredTextArchive::LoadResult loaded = search::StoredTextArchive::load(path);
        load.push_back(benchlib::seconds(t));
        t = std::chrono::steady_clock::now();
        // The pieces are moved out of the load result; the merge then replaces notes at (r * 97 +
        // k * 7919) % notes, e.g. round 1, save 1, 2,500 notes gives 8016 % 2500 = 516.
        std::optional<search::TextMerge> m = search::TextMerge::fromPieces(loaded.indexLines, std::move(*loaded.pieces));
        for (int k = 0; k < saves; ++k)
            m->merge(benchlib::noteId((r * 97 + k * 7919) % notes), QByteArray(20000, 'x'));
        merge.push_back(benchlib::seconds(t));
        t = std::chrono::steady_clock::now();
        const std::optional<search::StoredTextArchive> out = m->stored();
        stored.push_back(benchlib::seconds(t));
        t = std::chrono::steady_clock::now();
        // Saves over the same path, so each round after the first loads the archive the previous
        // round wrote.
        out->save(path);
        save.push_back(benchlib::seconds(t));
    }
    bench::printSpread("read + unscramble", bench::spreadOf(read));
    bench::printSpread("load", bench::spreadOf(load));
    bench::printSpread("entries", bench::spreadOf(merge));
    bench::printSpread("stored (check + deflate)", bench::spreadOf(stored));
    bench::printSpread("save", bench::spreadOf(save));
}
