// The settings file with a large [EditIS] section (one key per read-only note): 20,000 and 100,000 keys.
// Reading the raw bytes is the baseline; parsing should stay a small multiple of it, and an access to an
// unchanged file should not depend on the number of keys.
#include "platform/core/AtomicFile.h"
#include "platform/core/IniFile.h"
#include "storage/MainPaths.h"
#include "storage/SettingValue.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_RawRead)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSettingOfUnchangedFile)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteSetting)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
