// Saving a note page of about 20 KB from a real note browser (read the page back, write the note archive
// and the pending text), beside the raw cost of the same bytes: a deflate, and a write with fsync.
#include "bench/support/OffscreenBrowser.h"
#include "bench/support/RealisticText.h"

#include "platform/browser/NoteBrowser.h"
#include "platform/core/FileHelpers.h"
#include "storage/MainPaths.h"
#include "storage/gui/NoteContent.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace {

const QString kLibrary = QStringLiteral("111111111111111111");
const QString kNote = QStringLiteral("100000000000000001");

QByteArray notePage(int bytes) { return bench::RealisticText(7).notePage(bytes); }

struct Fixture {
    Fixture()
    {
        QDir().mkpath(folder.path() + "/QYSystem/KuData/BuData");
        QDir().mkpath(folder.path() + "/QYSystem/Language");
        platform::setProgramDir(folder.path());
        storage::initMainPaths(folder.path());
        browser.resize(800, 600);
        browser.setCallTimeout(std::chrono::seconds(20));
        if (!browser.navigateBlank() || !browser.setDesignMode(true) || !browser.writePage(page))
            qFatal("The note browser did not take the page.");
        html = browser.outerHtmlUtf8().value_or(QByteArray());
    }
    QTemporaryDir folder;
    QByteArray page = notePage(20 * 1024);
    platform::NoteBrowser browser;
    QByteArray html;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_NoteSave20KB(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        if (storage::NoteContent(0, &f.browser, kLibrary, kNote) < 1)
            state.SkipWithError("the save stored nothing");
    }
    state.counters["page_bytes"] = double(f.html.size());
}

void BM_Baseline_PageReadBack(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.browser.outerHtmlUtf8());
}

void BM_Baseline_Deflate(benchmark::State& state)
{
    const QByteArray& bytes = fixture().html;
    QByteArray out(int(compressBound(uLong(bytes.size()))), '\0');
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
                  uLong(bytes.size()), int(state.range(0)));
        benchmark::DoNotOptimize(size);
    }
}

void BM_Baseline_WriteAndFsync(benchmark::State& state)
{
    const QByteArray& bytes = fixture().html;
    const QByteArray path = QFile::encodeName(fixture().folder.filePath("raw.bin"));
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(fd) != 0)
            state.SkipWithError("raw write failed");
        ::close(fd);
    }
}

} // namespace

BENCHMARK(BM_NoteSave20KB)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Baseline_PageReadBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_Deflate)->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_WriteAndFsync)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    bench::useOffscreenBrowser();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
