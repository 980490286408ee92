// The print preview of notes of 5, 10 and 20 KB (two to five A4 pages): the time until the preview
// shows its first pages, as the program's preview dialog does it, beside the engine's own PDF of the
// same note on the same pages, measured run by run. For reference, the preview with every page drawn
// at once, and drawn by the engine's print() (every page handed over as an image).
#include "bench/support/OffscreenBrowser.h"
#include "bench/support/RealisticText.h"
#include "bench/support/Spread.h"

#include "editor/PrintPreview.h"
#include "platform/browser/NoteBrowser.h"

#include <QApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>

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

// The preview as the program's dialog shows it: the PDF's pages rendered as they come into view.
int notePreview(platform::NoteBrowser& browser)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewWidget widget(&printer);
    widget.resize(800, 1000);
    auto* note = new editor::NotePreview(&browser, &widget, printer.resolution());
    widget.show(); // builds the preview
    widget.grab();
    if (!note->drawn() || note->pdfsMade() != 1)
        qFatal("The preview drew no pages.");
    return widget.pageCount();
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

void compare(const char* name, int kilobytes, platform::NoteBrowser& browser, int (*figure)(platform::NoteBrowser&))
{
    std::vector<double> shown, pdf;
    int pages = 0;
    figure(browser); // the first pass starts the engine's printing and font caches
    for (int run = 0; run < kRuns; ++run) {
        pdf.push_back(bench::timeRuns(1, [&] { enginePdf(browser); })[0]);
        shown.push_back(bench::timeRuns(1, [&] { pages = figure(browser); })[0]);
    }
    char label[96];
    std::snprintf(label, sizeof label, "%s, %d KB (%d pages)", name, kilobytes, pages);
    bench::printSpread(label, bench::spreadOf(shown));
    std::snprintf(label, sizeof label, "  baseline: engine's PDF, %d KB", kilobytes);
    bench::printSpread(label, bench::spreadOf(pdf));
    bench::printRatio("  ratio, run by run", bench::ratioSpread(shown, pdf));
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
            compare("print preview", kilobytes, *browsers[kilobytes], notePreview);
        compare("reference: every page drawn at once", 20, *browsers[20], previewAtOnce);
        compare("reference: engine's print() as preview", 20, *browsers[20], enginePrintPreview);
    }
    return 0;
}
