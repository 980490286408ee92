// Merging pending texts into a large text archive, and a full-text search over it.
// Built only when Google Benchmark is installed; run by hand.
#include "search_merge_library.h"

#include "search/LibrarySearch.h"
#include "search/MergePass.h"
#include "search/SearchQuery.h"
#include "search/TextArchive.h"
#include "search/TextIndexLine.h"
#include "search/TextMerge.h"
#include "storage/Catalogue.h"
#include "storage/CatalogueFile.h"
#include "storage/LibraryIndexLine.h"
#include "storage/PendingTextFile.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/ScrambledFile.h"
#include "platform/core/ZipArchive.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Used as the library id for the archive path and the catalogue alike.
const QString kLib = QStringLiteral("100000000000000001");

// "2" followed by i padded to 17 digits: 42 gives 200000000000000042.
QString noteId(int i) { return QStringLiteral("2%1").arg(i, 17, 10, QLatin1Char('0')); }

QByteArray noteText(int i, int bytes)
{
    QByteArray t;
    // Every third note (i % 3 == 0) repeats "note " with a number from 0 to 96, the others a
    // six-byte UTF-8 word; the loop may overshoot `bytes` by one word before the closing CRLF.
    const QByteArray word = i % 3 ? QByteArray("\xE7\xAC\x94\xE8\xAE\xB0") : QByteArray("note ");
    while (t.size() < bytes)
        t += word + QByteArray::number(i % 97) + ' ';
    return t + "\r\n";
}

search::TextArchive library(int notes, int bytesPerNote)
{
    search::TextArchive a;
    for (int i = 0; i < notes; ++i) {
        const QByteArray text = noteText(i, bytesPerNote);
        // Offsets into the bundle are one-based: the first note starts at 1.
        a.indexLines.append(search::TextIndexLine::make(noteId(i), a.bundle.size() + 1, text.size()));
        a.bundle += text;
    }
    return a;
}

// A burst of saves and deletions into a library of range(0) notes of 2 KB.
void BM_MergeBurst(benchmark::State& state, search::TextMerge::Strategy strategy)
{
    const int notes = int(state.range(0));
    const search::TextArchive start = library(notes, 2048);
    for (auto _ : state) {
        search::TextMerge merge(start, strategy);
        // Touches every fourth note; where i % 8 == 0 an empty text is merged, otherwise 3000
        // bytes of note i + 1. With 1000 notes that is 250 merges, 125 of each kind.
        for (int i = 0; i < notes; i += 4)
            merge.merge(noteId(i), i % 8 ? noteText(i + 1, 3000) : QByteArray());
        // Keeps the result from being optimised away, so the work behind it is timed.
        benchmark::DoNotOptimize(merge.result());
    }
}
BENCHMARK_CAPTURE(BM_MergeBurst, entries, search::TextMerge::Strategy::Auto)->Arg(1000)->Arg(4000);
BENCHMARK_CAPTURE(BM_MergeBurst, line_by_line, search::TextMerge::Strategy::LineByLine)->Arg(1000);

// Whole merge passes over large libraries, with their spread and same-run baselines: search_merge_pass.

class NullSink : public search::SearchSink {
public:
    int rows = 0;
    // Counts hits only and never asks the search to stop, so every library is searched to the end.
    void addHit(const search::SearchHit&) override { ++rows; }
    bool stopRequested() override { return false; }
};

// A full-text search over one library of 4000 notes.
void BM_TextSearch(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    // Archive, catalogue and query split are built once, outside the timed loop; only the search
    // itself is timed.
    library(4000, 2048).save(search::TextArchive::path(folder, kLib));
    storage::Catalogue catalogue = storage::Catalogue::empty();
    catalogue.addLibrary(kLib, "library");
    QString slice;
    for (int i = 0; i < 4000; ++i)
        slice += storage::LibraryIndexLine::build(QStringLiteral("标题 %1").arg(i), noteId(i), 1, 0);
    catalogue.storeSlice(kLib, slice);
    storage::CatalogueFile::save(folder + "catalogue.KUU", catalogue);
    QStringList terms;
    const int mode = search::SplitQuery("note 42", terms);
    for (auto _ : state) {
        NullSink sink;
        search::SearchAllLibraries(1, terms, mode, sink, {folder + "catalogue.KUU", folder});
        benchmark::DoNotOptimize(sink.rows);
    }
}
BENCHMARK(BM_TextSearch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
