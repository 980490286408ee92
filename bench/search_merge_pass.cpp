// A merge pass over a large library after one saved note and after 100 (also as the first pass after a
// start, which checks the pieces it keeps), beside two baselines measured in the same run, round by round:
// one level-1 deflate of the library's texts, and a raw read + write + fsync of the archive file; the CPU
// time of the passes after 100 notes beside that of the deflate. Libraries of 625 / 2,500 / 10,000
// realistic notes (about 12 / 49 / 205 MB of text).
// Up to 2,500 notes also the first pass over an archive an older version wrote without a piece table
// (read inflated, written once in pieces).
//   search_merge_pass [notes ...]   (default: 625 2500 10000)
#include "search_merge_library.h"

#include "bench/support/Spread.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/ScrambledFile.h"
#include "platform/core/ZipArchive.h"
#include "search/MergePass.h"
#include "search/TextArchive.h"
#include "storage/PendingTextFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kLib = QStringLiteral("100000000000000001");

QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}

// Reads the file whole (as the pass reads it), writes it to another file beside it and syncs that.
void rawReadWriteSync(const QString& from, const QString& to)
{
    QByteArray bytes;
    if (platform::readWholeFile(from, bytes) != platform::ReadStatus::Ok)
        std::abort();
    const int fd = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            std::abort();
        done += n;
    }
    if (::fdatasync(fd) != 0 || ::close(fd) != 0)
        std::abort();
}

void run(int notes, int rounds)
{
    const search::TextArchive& lib = benchlib::library(notes);
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const QString archive = search::TextArchive::path(folder, kLib);
    QString error;
    if (!lib.save(archive, &error)) {
        std::fprintf(stderr, "cannot write the archive: %s\n", qPrintable(error));
        std::exit(1);
    }
    std::printf("\n%d notes, %.1f MB of text, archive file %.1f MB\n", notes, double(lib.bundle.size()) / 1e6,
                double(QFile(archive).size()) / 1e6);

    bench::RealisticText text(5);
    int saved = 0;
    auto savePending = [&](int count) {
        for (int i = 0; i < count; ++i, ++saved)
            storage::PendingTextFile::write(folder + kLib + "-" + benchlib::noteId((saved * 7919) % notes) + ".BUN",
                                            text.utf8(15000 + saved % 10000));
    };
    auto pass = [&] {
        const search::MergePass::Report report = search::MergePass(folder, {}).run();
        if (report.archivesWritten != 1 || !report.problems.isEmpty()) {
            std::fprintf(stderr, "the pass did not write the archive\n");
            std::exit(1);
        }
    };

    // As after a start: the file is not one this process remembers writing (its change time moves), so
    // the pass checks every piece it keeps.
    auto forgetWritten = [&] {
        if (::chmod(QFile::encodeName(archive).constData(), 0644) != 0)
            std::abort();
    };
    // Each figure's CPU time too (every thread of the process): beside work that takes the other cores,
    // or in a share of its own, a pass cannot take less time than that.
    std::vector<double> deflate1, rawIo, one, hundred, hundredFirst;
    std::vector<double> deflate1Cpu, hundredCpu, hundredFirstCpu;
    auto timed = [](std::vector<double>& wall, std::vector<double>& cpu, auto&& f) {
        const double before = bench::cpuSeconds();
        wall.push_back(bench::timeRuns(1, f).front());
        cpu.push_back(bench::cpuSeconds() - before);
    };
    for (int r = 0; r < rounds; ++r) {
        timed(deflate1, deflate1Cpu, [&] { benchlib::deflateRaw(lib.bundle, 1); });
        rawIo.push_back(bench::timeRuns(1, [&] { rawReadWriteSync(archive, folder + "copy.raw"); }).front());
        QFile::remove(folder + "copy.raw");
        savePending(1);
        one.push_back(bench::timeRuns(1, pass).front());
        savePending(100);
        timed(hundred, hundredCpu, pass);
        savePending(100);
        forgetWritten();
        timed(hundredFirst, hundredFirstCpu, pass);
    }
    bench::printSpread("level-1 deflate of the texts (baseline)", bench::spreadOf(deflate1));
    bench::printSpread("raw read + write + fsync of the file (baseline)", bench::spreadOf(rawIo));
    bench::printSpread("pass after one saved note", bench::spreadOf(one));
    bench::printSpread("pass after 100 saved notes", bench::spreadOf(hundred));
    bench::printSpread("the same, first pass after a start", bench::spreadOf(hundredFirst));
    bench::printRatio("one note / level-1 deflate", bench::ratioSpread(one, deflate1));
    bench::printRatio("one note / raw read + write + fsync", bench::ratioSpread(one, rawIo));
    bench::printRatio("100 notes / level-1 deflate", bench::ratioSpread(hundred, deflate1));
    bench::printRatio("100 notes / raw read + write + fsync", bench::ratioSpread(hundred, rawIo));
    bench::printRatio("100 notes, first after a start / level-1 deflate", bench::ratioSpread(hundredFirst, deflate1));
    bench::printRatio("CPU: 100 notes / level-1 deflate", bench::ratioSpread(hundredCpu, deflate1Cpu));
    bench::printRatio("CPU: 100 notes, first after a start / deflate", bench::ratioSpread(hundredFirstCpu, deflate1Cpu));

    if (notes > 2500)
        return;
    const QByteArray old = platform::scramble(platform::writeZip(
        {{QString::fromLatin1(search::TextArchive::kIndexEntry), lib.indexText().toUtf8()},
         {QString::fromLatin1(search::TextArchive::kBundleEntry), lib.bundle}}));
    std::vector<double> first, firstBase;
    for (int r = 0; r < 5; ++r) {
        firstBase.push_back(bench::timeRuns(1, [&] { benchlib::deflateRaw(lib.bundle, 1); }).front());
        if (!platform::writeFileAtomic(archive, old))
            std::exit(1);
        savePending(1);
        first.push_back(bench::timeRuns(1, pass).front());
    }
    bench::printSpread("first pass over an archive without pieces", bench::spreadOf(first));
    bench::printRatio("first pass / level-1 deflate", bench::ratioSpread(first, firstBase));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {625, 2500, 10000};
    constexpr int kRounds = 7;
    std::printf("load average before: %s; %d rounds, min / median / max\n", loadAverage().constData(), kRounds);
    for (int notes : sizes)
        run(notes, kRounds);
    std::printf("\nload average after: %s\n", loadAverage().constData());
    return 0;
}
