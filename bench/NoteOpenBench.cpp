// Opening a note that holds a pasted photograph (2400 x 1800 pixels, a PNG of about 5.8 MB as a data
// address beside 5 KB of text; the note's archive about 7.8 MB): the archive read and unpacked, the page
// written into the browser, and the longest wait of the event loop meanwhile and in the 1.5 s after,
// while the engine shows the picture (a timer ticking every millisecond), beside reading and unpacking
// the archive alone.
#include "bench/support/OffscreenBrowser.h"
#include "bench/support/RealisticText.h"
#include "bench/support/Spread.h"

#include "platform/browser/NoteBrowser.h"
#include "storage/MainPaths.h"
#include "storage/NoteArchive.h"
#include "storage/StoragePaths.h"
#include "storage/gui/NoteContent.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

constexpr int kRuns = 5;

// A photograph-like picture: smooth shades with grain, which PNG hardly compresses.
QByteArray photoPng()
{
    QImage image(2400, 1800, QImage::Format_RGB32);
    std::mt19937 grain(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(grain() % 48);
            line[x] = qRgb((x / 10 + n) & 255, (y / 8 + n) & 255, ((x + y) / 16 + n) & 255);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The longest stretch between two turns of the event loop while `work` runs.
template <class Work>
double longestWait(Work&& work)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed(), longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start(1);
    work();
    // The engine decodes and paints the picture after the page is written.
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return longest / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenBrowser();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    storage::initMainPaths(dir.path());
    QDir().mkpath(storage::mainPaths().dataDir);
    const QString library = QStringLiteral("101112202601010001");
    const QString id = QStringLiteral("101112202601010002");
    const QString path = storage::noteArchivePath(id);
    const QByteArray text = bench::RealisticText(3).notePage(5 * 1024);
    const QByteArray picture = "<P><IMG src=\"data:image/png;base64," + photoPng().toBase64() + "\"></P>";
    const QByteArray page = QByteArray(text).replace("</BODY>", picture + "</BODY>");
    storage::NoteArchive::save(path, id, page);
    std::printf("note page %.1f MB, archive %.1f MB; %d runs, min / median / max\n", page.size() / 1e6,
                QFileInfo(path).size() / 1e6, kRuns);
    {
        platform::NoteBrowser browser;
        bench::startEditing(browser);
        std::vector<double> open, wait, read;
        for (int run = 0; run <= kRuns; ++run) {
            double opened = 0;
            const double longest = longestWait([&] {
                opened = bench::timeRuns(1, [&] {
                    if (storage::NoteContent(1, &browser, library, id) != page.size())
                        qFatal("The note browser did not take the page.");
                })[0];
            });
            const double alone = bench::timeRuns(1, [&] { storage::NoteArchive::load(path, id); })[0];
            if (run == 0)
                continue; // the first open starts the engine's caches
            open.push_back(opened);
            wait.push_back(longest);
            read.push_back(alone);
            if (!browser.navigateBlank())
                qFatal("The note browser did not come back.");
        }
        bench::printSpread("note opened (archive read, page written)", bench::spreadOf(open));
        bench::printSpread("  longest wait of the event loop", bench::spreadOf(wait));
        bench::printRatio("  ratio to the archive read alone, run by run", bench::ratioSpread(wait, read));
        bench::printSpread("  baseline: the archive read and unpacked alone", bench::spreadOf(read));
    }
    return 0;
}
