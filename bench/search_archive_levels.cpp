// The deflate level for text archives and note pages: size and time per zlib level on realistic text (a
// 50 MB library of notes, and note pages of about 20 KB of HTML), and the texts in pieces as the text
// archives store them (PieceDeflater). Run by hand.
#include "search_merge_library.h"

#include "platform/core/ZipArchive.h"
#include "search/PiecedBundle.h"

#include <benchmark/benchmark.h>

namespace {

void BM_LibraryTextsAtLevel(benchmark::State& state)
{
    const QByteArray& texts = benchlib::library(2500).bundle;
    qsizetype packed = 0;
    for (auto _ : state)
        packed = benchlib::deflateRaw(texts, int(state.range(0))).size();
    state.counters["ratio"] = double(texts.size()) / double(packed);
    state.SetBytesProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_LibraryTextsAtLevel)->Arg(1)->Arg(3)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same texts as a merge compresses them: pieces of PiecedBundle::kPieceBytes, each begun anew, by
// PieceDeflater (argument 0) or by zlib at a level.
void BM_LibraryTextsInPieces(benchmark::State& state)
{
    const QByteArray& texts = benchlib::library(2500).bundle;
    const int zlibLevel = int(state.range(0));
    search::PieceDeflater deflater;
    qsizetype packed = 0;
    for (auto _ : state) {
        packed = 0;
        for (qsizetype at = 0; at < texts.size(); at += search::PiecedBundle::kPieceBytes) {
            const QByteArrayView piece = QByteArrayView(texts).sliced(at, qMin(search::PiecedBundle::kPieceBytes, texts.size() - at));
            packed += zlibLevel ? benchlib::deflateRaw(piece.toByteArray(), zlibLevel).size() : deflater.compress(piece).length;
        }
    }
    state.counters["ratio"] = double(texts.size()) / double(packed);
    state.SetBytesProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_LibraryTextsInPieces)->Arg(0)->Arg(1)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2);

QByteArray notePage(bench::RealisticText& text)
{
    QByteArray page = "<HTML><HEAD><META http-equiv=Content-Type content=\"text/html; charset=utf-8\"></HEAD><BODY>";
    while (page.size() < 20000)
        page += "<P style=\"LINE-HEIGHT: 150%\"><FONT face=宋体 size=3>" + text.utf8(200) + "</FONT></P>\r\n";
    return page + "</BODY></HTML>";
}

void BM_NotePageAtLevel(benchmark::State& state)
{
    bench::RealisticText text(3);
    QList<QByteArray> pages;
    for (int i = 0; i < 50; ++i)
        pages.append(notePage(text));
    qsizetype packed = 0;
    qsizetype plain = 0;
    for (auto _ : state) {
        packed = plain = 0;
        for (const QByteArray& page : pages) {
            const QByteArray zip = platform::writeZipEntries({{QStringLiteral("206914691112923006.WEE"), page, std::nullopt, int(state.range(0)), {}}});
            packed += zip.size();
            plain += page.size();
        }
    }
    state.counters["ratio"] = double(plain) / double(packed);
    state.counters["ms_per_page"] = benchmark::Counter(double(pages.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NotePageAtLevel)->Arg(1)->Arg(3)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
