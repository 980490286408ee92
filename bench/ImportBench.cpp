// Importing text files of 8 KB (realistic mixed Chinese and Latin text) as notes: 62, 250 and 1,000
// files (1x, 4x, 16x), into an empty library and into a library of 10,000 notes, beside a raw write and
// fsync of the same bytes measured in the same run.
#include "bench/support/NotesWindow.h"
#include "bench/support/RealisticText.h"
#include "platform/core/Component.h"
#include "platform/core/FileHelpers.h"
#include "platform/tree/VirtualTree.h"
#include "search/MThread.h"
#include "storage/FileId.h"
#include "storage/MainForm.h"
#include "storage/MainPaths.h"
#include "storage/gui/LibraryCatalogue.h"
#include "storage/gui/SaveLibraryTree.h"
#include "trees/NodeRecord.h"
#include "trees/gui/ImportCommands.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kFileBytes = 8 * 1024;
constexpr int kLargeLibrary = 10000;

// The components an import reaches: the notes tree, the library menu with the open library, the closing flag.
struct BenchWindow : bench::NotesWindow {
    explicit BenchWindow(const QString& programFolder)
        : NotesWindow(programFolder)
    {
        for (const char* name : {"EXEClose", "BJDaoRu"}) {
            auto* a = new QAction(&main);
            a->setObjectName(name);
        }
        openLibrary();
    }

    // A library of n notes: tree, catalogue slice and one archive file per note in the data folder.
    void fill(int n)
    {
        bench::RealisticText text(3);
        const QString dataDir = storage::mainPaths().dataDir;
        for (int i = 0; i < n; ++i) {
            const trees::NoteNodeData& r =
                addNote(text.title(), QStringLiteral("%1").arg(101213202605000000LL + i, 18, 10, QChar('0')));
            QFile f(dataDir + r.ID + ".KUU");
            f.open(QIODevice::WriteOnly);
            f.write(text.utf8(400));
        }
        storage::SaveLibraryTree(0, library);
    }
};

struct TextFiles {
    explicit TextFiles(int n)
    {
        bench::RealisticText text(11);
        for (int i = 0; i < n; ++i) {
            const QString path = dir.filePath(QStringLiteral("笔记 note %1.txt").arg(i));
            const QByteArray content = text.utf8(kFileBytes).left(kFileBytes);
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(content);
            all += content;
            paths << path;
        }
    }
    QTemporaryDir dir;
    QStringList paths;
    QByteArray all;
};

void runImport(benchmark::State& state, int libraryNotes)
{
    QTemporaryDir program;
    BenchWindow window(program.path());
    window.fill(libraryNotes);
    TextFiles files(int(state.range(0)));
    ::sync(); // the set-up's files are on disk before the first measured import
    trees::ImportCommands::setFileChooser([&files](QFileDialog&) { return files.paths; });
    for (auto _ : state) {
        trees::ImportCommands::BJDaoRuExecute(nullptr);
        state.PauseTiming();
        search::JoinMThread(); // the merge pass of this import does not run into the next one
        platform::NodeStore& store = window.tree->store();
        store.beginUpdate();
        while (store.topLevelCount() > libraryNotes)
            store.deleteNode(store.topLevel(store.topLevelCount() - 1));
        store.endUpdate();
        state.ResumeTiming();
    }
    trees::ImportCommands::setFileChooser({});
    search::JoinMThread(); // the merge passes read the folder that goes away next
    state.SetComplexityN(state.range(0));
    state.counters["files/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ImportIntoEmptyLibrary(benchmark::State& state) { runImport(state, 0); }
void BM_ImportInto10000NoteLibrary(benchmark::State& state) { runImport(state, kLargeLibrary); }

// Baseline: the imported files' bytes written once to one new file and synced.
void BM_BaselineRawWriteAndFsync(benchmark::State& state)
{
    TextFiles files(int(state.range(0)));
    const QByteArray target = QFile::encodeName(files.dir.filePath("raw.bin"));
    for (auto _ : state) {
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, files.all.constData(), size_t(files.all.size())) != files.all.size()
            || ::fsync(fd) != 0) {
            state.SkipWithError("raw write failed");
        }
        if (fd >= 0)
            ::close(fd);
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

#define SIZES Arg(62)->Arg(250)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ImportIntoEmptyLibrary)->SIZES->Iterations(3);
BENCHMARK(BM_ImportInto10000NoteLibrary)->SIZES->Iterations(3);
BENCHMARK(BM_BaselineRawWriteAndFsync)->SIZES;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
