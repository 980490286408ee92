// Saving a note page of about 20 KB from a real note browser (read the page back, write the note archive
// and the pending text), beside one write with fsync of the same bytes, measured run by run; also the
// page read-back and a deflate of the page on their own.
#include "bench/support/OffscreenBrowser.h"
#include "bench/support/RealisticText.h"
#include "bench/support/Spread.h"

#include "platform/browser/NoteBrowser.h"
#include "platform/core/FileHelpers.h"
#include "storage/MainPaths.h"
#include "storage/gui/NoteContent.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr int kRuns = 7;
constexpr int kSavesPerRun = 20; // a run's figure is the mean of its saves

const QString kLibrary = QStringLiteral("111111111111111111");
const QString kNote = QStringLiteral("100000000000000001");

struct Fixture {
    Fixture()
    {
        QDir().mkpath(folder.path() + "/QYSystem/KuData/BuData");
        QDir().mkpath(folder.path() + "/QYSystem/Language");
        platform::setProgramDir(folder.path());
        storage::initMainPaths(folder.path());
        browser.resize(800, 600);
        browser.setCallTimeout(std::chrono::seconds(20));
        if (!browser.navigateBlank() || !browser.setDesignMode(true) ||
            !browser.writePage(bench::RealisticText(7).notePage(20 * 1024)))
            qFatal("The note browser did not take the page.");
        html = browser.outerHtmlUtf8().value_or(QByteArray());
        raw = QFile::encodeName(folder.filePath("raw.bin"));
    }
    QTemporaryDir folder;
    platform::NoteBrowser browser;
    QByteArray html;
    QByteArray raw;
};

void save(Fixture& f)
{
    if (storage::NoteContent(0, &f.browser, kLibrary, kNote) < 1)
        qFatal("The save stored nothing.");
}

void writeAndFsync(const Fixture& f)
{
    const int fd = ::open(f.raw.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool written = fd >= 0 && ::write(fd, f.html.constData(), size_t(f.html.size())) == f.html.size() &&
                         ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!written)
        qFatal("The raw write failed.");
}

void deflate(const QByteArray& bytes)
{
    QByteArray out(int(compressBound(uLong(bytes.size()))), '\0');
    uLongf size = uLongf(out.size());
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
              uLong(bytes.size()), 6);
}

// Seconds per call of f, the mean of `calls` calls.
template <class F>
double perCall(int calls, F&& f)
{
    return bench::timeRuns(1, [&] {
               for (int i = 0; i < calls; ++i)
                   f();
           })[0] / calls;
}

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenBrowser();
    QApplication app(argc, argv);
    {
        // The browser goes before the application, which owns the engine's profile.
        Fixture f;
        save(f);
        std::vector<double> saves, syncs, readBacks, deflates;
        for (int run = 0; run < kRuns; ++run) {
            syncs.push_back(perCall(kSavesPerRun, [&] { writeAndFsync(f); }));
            saves.push_back(perCall(kSavesPerRun, [&] { save(f); }));
            readBacks.push_back(perCall(kSavesPerRun, [&] { f.browser.outerHtmlUtf8(); }));
            deflates.push_back(perCall(kSavesPerRun, [&] { deflate(f.html); }));
        }
        std::printf("%d runs of %d calls, per call, min / median / max; page of %lld bytes\n", kRuns,
                    kSavesPerRun, qint64(f.html.size()));
        bench::printSpread("note save, 20 KB", bench::spreadOf(saves));
        bench::printSpread("  baseline: one write + fsync of the page", bench::spreadOf(syncs));
        bench::printRatio("  ratio, run by run", bench::ratioSpread(saves, syncs));
        bench::printSpread("  page read-back from the browser", bench::spreadOf(readBacks));
        bench::printSpread("  deflate (level 6) of the page", bench::spreadOf(deflates));
    }
    return 0;
}
