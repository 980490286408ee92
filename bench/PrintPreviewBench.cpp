// The print preview of notes of 5, 10 and 20 KB (two to five A4 pages): the time until the preview
// shows its first page and every page, as the program's preview dialog does it, beside the engine's own
// PDF of the same note on the same pages, measured run by run. For reference, the preview with every page drawn
// at once, and drawn by the engine's print() (every page handed over as an image).
#include "bench/support/OffscreenBrowser.h"
#include "bench/support/RealisticText.h"
#include "bench/support/Spread.h"

#include "editor/PrintPreview.h"
#include "platform/browser/NoteBrowser.h"

#include <QApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kRuns = 7;

std::unique_ptr<platform::NoteBrowser> makeBrowser(int pageBytes)
{
    auto made = std::make_unique<platform::NoteBrowser>();
    made->resize(800, 600);
    made->setCallTimeout(std::chrono::seconds(20));
    if (!made->navigateBlank() || !made->setDesignMode(true) ||
        !made->writePage(bench::RealisticText(11).notePage(pageBytes)))
        qFatal("The note browser did not take the page.");
    return made;
}

// The engine's PDF of the note on the printer's pages.
void enginePdf(platform::NoteBrowser& browser)
{
    const QPrinter printer(QPrinter::HighResolution);
    if (!browser.printToPdf(printer.pageLayout()))
        qFatal("The engine made no PDF.");
}

// A preview whose paint requests draw every page at once.
template <class Paint>
int preview(Paint paint)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewWidget widget(&printer);
    widget.resize(800, 1000);
    QObject::connect(&widget, &QPrintPreviewWidget::paintRequested, paint);
    widget.show();
    widget.grab();
    return widget.pageCount();
}

// The preview as the program's dialog shows it: seconds until its first page shows (the PDF's pages
// rendered as they come into view) and until it shows every page.
struct Shown {
    double first = 0;
    double every = 0;
    int pages = 0;
};

Shown notePreview(platform::NoteBrowser& browser)
{
    const auto start = std::chrono::steady_clock::now();
    const auto since = [&start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewWidget widget(&printer);
    widget.resize(800, 1000);
    auto* note = new editor::NotePreview(&browser, &widget, printer.resolution());
    widget.show(); // builds the preview
    widget.grab();
    Shown shown;
    shown.first = since();
    if (!note->drawn())
        qFatal("The preview drew no pages.");
    while (!note->whole() && since() < 60)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    widget.grab();
    shown.every = since();
    shown.pages = widget.pageCount();
    if (!note->whole() || !note->drawn() || note->pdfsMade() != 1)
        qFatal("The preview did not show the whole PDF.");
    return shown;
}

int previewAtOnce(platform::NoteBrowser& browser)
{
    return preview([&](QPrinter* target) {
        if (!editor::paintNotePages(&browser, target, target->resolution()))
            qFatal("The preview drew no pages.");
    });
}

int enginePrintPreview(platform::NoteBrowser& browser)
{
    return preview([&](QPrinter* target) {
        target->setResolution(editor::previewResolution());
        if (!browser.print(target))
            qFatal("The engine printed nothing.");
    });
}

void printRow(const char* name, int kilobytes, int pages, const std::vector<double>& shown,
              const std::vector<double>& pdf)
{
    char label[96];
    std::snprintf(label, sizeof label, "%s, %d KB (%d pages)", name, kilobytes, pages);
    bench::printSpread(label, bench::spreadOf(shown));
    bench::printRatio("  ratio to the engine's PDF, run by run", bench::ratioSpread(shown, pdf));
}

void printBaseline(int kilobytes, const std::vector<double>& pdf)
{
    char label[96];
    std::snprintf(label, sizeof label, "  baseline: engine's PDF, %d KB", kilobytes);
    bench::printSpread(label, bench::spreadOf(pdf));
}

void compareNotePreview(int kilobytes, platform::NoteBrowser& browser)
{
    std::vector<double> first, every, pdf;
    int pages = 0;
    notePreview(browser); // the first pass starts the engine's printing and font caches
    for (int run = 0; run < kRuns; ++run) {
        pdf.push_back(bench::timeRuns(1, [&] { enginePdf(browser); })[0]);
        const Shown shown = notePreview(browser);
        first.push_back(shown.first);
        every.push_back(shown.every);
        pages = shown.pages;
    }
    printRow("print preview, first page shown", kilobytes, pages, first, pdf);
    printRow("print preview, every page shown", kilobytes, pages, every, pdf);
    printBaseline(kilobytes, pdf);
}

void compare(const char* name, int kilobytes, platform::NoteBrowser& browser, int (*figure)(platform::NoteBrowser&))
{
    std::vector<double> shown, pdf;
    int pages = 0;
    figure(browser);
    for (int run = 0; run < kRuns; ++run) {
        pdf.push_back(bench::timeRuns(1, [&] { enginePdf(browser); })[0]);
        shown.push_back(bench::timeRuns(1, [&] { pages = figure(browser); })[0]);
    }
    printRow(name, kilobytes, pages, shown, pdf);
    printBaseline(kilobytes, pdf);
}

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenBrowser();
    QApplication app(argc, argv);
    std::printf("%d runs each, min / median / max\n", kRuns);
    {
        // The browsers go before the application, which owns the engine's profile.
        std::map<int, std::unique_ptr<platform::NoteBrowser>> browsers;
        for (int kilobytes : {5, 10, 20})
            browsers[kilobytes] = makeBrowser(kilobytes * 1024);
        for (int kilobytes : {5, 10, 20})
            compareNotePreview(kilobytes, *browsers[kilobytes]);
        compare("reference: every page drawn at once", 20, *browsers[20], previewAtOnce);
        compare("reference: engine's print() as preview", 20, *browsers[20], enginePrintPreview);
    }
    return 0;
}
