// The settings file with a large [EditIS] section (one key per read-only note): 20,000 and 100,000 keys.
// Reading the raw bytes is the baseline; parsing should stay a small multiple of it, the start's accesses
// should cost one parse, and an access to an unchanged file should not depend on the number of keys.
#include "platform/core/AtomicFile.h"
#include "platform/core/IniFile.h"
#include "storage/MainPaths.h"
#include "storage/SettingValue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

QString noteId(int i) { return QStringLiteral("%1").arg(414243202604040000LL + i, 18, 10, QChar('0')); }

// A program folder whose settings file holds n read-only notes.
class SettingsFolder {
public:
    explicit SettingsFolder(int n)
    {
        QDir().mkpath(m_dir.filePath("QYSystem/Language"));
        storage::initMainPaths(m_dir.path());
        platform::IniFile ini;
        ini.writeString("SET", "W", "1200");
        for (int i = 0; i < n; ++i)
            ini.writeString("EditIS", noteId(i), "0");
        storage::saveSettingsFile(ini);
    }

private:
    QTemporaryDir m_dir;
};

void BM_RawRead(benchmark::State& state)
{
    SettingsFolder folder(int(state.range(0)));
    for (auto _ : state) {
        QByteArray bytes;
        platform::readWholeFile(storage::settingsFilePath(), bytes);
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_Parse(benchmark::State& state)
{
    SettingsFolder folder(int(state.range(0)));
    QByteArray bytes;
    platform::readWholeFile(storage::settingsFilePath(), bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::IniFile::fromBytes(bytes));
}

// What the start does with the settings file: the check for a file that is no text, then the batch
// readers and a single read. Each round sees the file as another start would (last changed a minute ago,
// not yet parsed), so it should cost about one parse.
void BM_StartAccesses(benchmark::State& state)
{
    SettingsFolder folder(int(state.range(0)));
    const QDateTime past = QDateTime::currentDateTime().addSecs(-60);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile file(storage::settingsFilePath());
        file.open(QIODevice::ReadWrite);
        file.setFileTime(past.addMSecs(-++round), QFileDevice::FileModificationTime);
        file.close();
        state.ResumeTiming();
        benchmark::DoNotOptimize(storage::setAsideUnreadableSettingsFile());
        benchmark::DoNotOptimize(storage::loadSettingsFile());
        benchmark::DoNotOptimize(storage::readSetting(storage::settings::VeskVer));
    }
}

// The same over a file changed just before (a start right after a run that wrote it on closing): one
// parse too, and a read of the bytes for each later access.
void BM_StartAccessesOfAFreshFile(benchmark::State& state)
{
    SettingsFolder folder(int(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile file(storage::settingsFilePath());
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime::currentDateTime().addMSecs(++round), QFileDevice::FileModificationTime);
        file.close();
        state.ResumeTiming();
        benchmark::DoNotOptimize(storage::setAsideUnreadableSettingsFile());
        benchmark::DoNotOptimize(storage::loadSettingsFile());
        benchmark::DoNotOptimize(storage::readSetting(storage::settings::VeskVer));
    }
}

void BM_ReadSettingOfUnchangedFile(benchmark::State& state)
{
    const int n = int(state.range(0));
    SettingsFolder folder(n);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(storage::SettingValue(u'r', "EditIS", noteId(i++ % n), "1"));
}

void BM_WriteSetting(benchmark::State& state)
{
    const int n = int(state.range(0));
    SettingsFolder folder(n);
    int i = 0;
    for (auto _ : state)
        storage::SettingValue(u'w', "EditIS", noteId(i++ % n), "0");
}

// Both sizes, each repeated 7 times and printed as min / median / max (the raw read, measured in the
// same run, is the baseline).
void repeated(benchmark::internal::Benchmark* b)
{
    b->Arg(20000)->Arg(100000)->Repetitions(7)->ReportAggregatesOnly(true);
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

} // namespace

BENCHMARK(BM_RawRead)->Apply(repeated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Apply(repeated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartAccesses)->Apply(repeated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartAccessesOfAFreshFile)->Apply(repeated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSettingOfUnchangedFile)->Apply(repeated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteSetting)->Apply(repeated)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
