// The print preview of notes of 5, 10 and 20 KB (one to five A4 pages): the time until every page of the
// preview is drawn, as the preview dialog draws it, beside the engine's own PDF of the 20 KB page, and
// the same preview drawn at other resolutions (the cost of the page images).
#include "bench/support/OffscreenBrowser.h"
#include "bench/support/RealisticText.h"

#include "editor/PrintPreview.h"
#include "platform/browser/NoteBrowser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <benchmark/benchmark.h>

#include <map>

namespace {

QByteArray notePage(int bytes) { return bench::RealisticText(11).notePage(bytes); }

platform::NoteBrowser* makeBrowser(int pageBytes)
{
    auto* made = new platform::NoteBrowser;
    made->resize(800, 600);
    made->setCallTimeout(std::chrono::seconds(20));
    if (!made->navigateBlank() || !made->setDesignMode(true) || !made->writePage(notePage(pageBytes)))
        qFatal("The note browser did not take the page.");
    return made;
}

platform::NoteBrowser& browser(int kilobytes = 20)
{
    static std::map<int, platform::NoteBrowser*> made;
    platform::NoteBrowser*& b = made[kilobytes];
    if (!b)
        b = makeBrowser(kilobytes * 1024);
    return *b;
}

platform::NoteBrowser& smallBrowser()
{
    static platform::NoteBrowser* b = makeBrowser(300);
    return *b;
}

// What the preview dialog does when it opens: one preview pass over every page.
void BM_PrintPreview(benchmark::State& state)
{
    platform::NoteBrowser& b = browser(int(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        const int printResolution = printer.resolution();
        QPrintPreviewWidget preview(&printer);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&b, printResolution](QPrinter* p) {
            editor::paintNotePages(&b, p, printResolution);
        });
        preview.updatePreview();
        pages = preview.pageCount();
        if (printer.resolution() != editor::kPreviewResolution)
            state.SkipWithError("the preview was not drawn at the preview resolution");
    }
    state.counters["pages"] = pages;
}

// The same pass with the printer left at its high resolution (the images drawn grow with its square).
void BM_PrintPreviewAtPrinterResolution(benchmark::State& state)
{
    platform::NoteBrowser& b = browser();
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(int(state.range(0)));
        QPrintPreviewWidget preview(&printer);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&b](QPrinter* p) { b.print(p); });
        preview.updatePreview();
    }
}

// Baseline: the engine lays the page out and writes its PDF.
void BM_Baseline_EnginePdf(benchmark::State& state)
{
    platform::NoteBrowser& b = state.range(0) ? browser() : smallBrowser();
    for (auto _ : state) {
        QEventLoop loop;
        QByteArray pdf;
        b.view()->page()->printToPdf([&](const QByteArray& bytes) {
            pdf = bytes;
            loop.quit();
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        benchmark::DoNotOptimize(pdf.size());
    }
}

} // namespace

BENCHMARK(BM_Baseline_EnginePdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrintPreview)->ArgName("KB")->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrintPreviewAtPrinterResolution)->Arg(150)->Arg(300)->Arg(1200)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    bench::useOffscreenBrowser();
    QApplication app(argc, argv);
    for (int kilobytes : {5, 10, 20})
        browser(kilobytes);
    smallBrowser();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
