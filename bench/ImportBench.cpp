// Importing folders of small text files as notes (up to 1,000): cost should grow linearly, well under a
// second per file.
#include "platform/core/Component.h"
#include "platform/core/FileHelpers.h"
#include "platform/tree/VirtualTree.h"
#include "search/MThread.h"
#include "storage/FileId.h"
#include "storage/MainForm.h"
#include "storage/MainPaths.h"
#include "storage/gui/LibraryCatalogue.h"
#include "trees/gui/ImportCommands.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The components an import reaches: the notes tree, the library menu with the open library, the closing flag.
struct BenchWindow {
    BenchWindow(const QString& programFolder)
    {
        QDir().mkpath(programFolder + "/QYSystem/KuData/BuData");
        QDir().mkpath(programFolder + "/QYSystem/Language");
        platform::setProgramDir(programFolder);
        storage::initMainPaths(programFolder);
        main.setObjectName("ZI2020Main");
        storage::setZI2020Main(&main);
        tree = new platform::VirtualTree(&main);
        tree->setObjectName("TreeBJ");
        auto* menu = new QMenu(&main);
        menu->setObjectName("PopupMenuKu");
        auto* kuOP = new QAction(menu);
        kuOP->setObjectName("KuOP");
        menu->addAction(kuOP);
        QAction* fgf1 = menu->addSeparator();
        fgf1->setObjectName("FGF1");
        platform::setHint(fgf1, QStringLiteral("[!|3~"));
        for (const char* name : {"EXEClose", "BJDaoRu"}) {
            auto* a = new QAction(&main);
            a->setObjectName(name);
        }
        const QString library = storage::NewFileId(1);
        storage::LibraryCatalogue(1, library, QStringLiteral("bench"));
        platform::setHint(kuOP, QStringLiteral("2[!|3~") + library);
    }
    ~BenchWindow() { storage::setZI2020Main(nullptr); }
    QMainWindow main;
    platform::VirtualTree* tree;
};

void BM_ImportTextFiles(benchmark::State& state)
{
    QTemporaryDir program;
    QTemporaryDir texts;
    BenchWindow window(program.path());
    QStringList files;
    for (int i = 0; i < state.range(0); ++i) {
        const QString path = texts.filePath(QStringLiteral("note %1.txt").arg(i));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray("first line\r\nsecond line of note ") + QByteArray::number(i) + "\r\n");
        files << path;
    }
    trees::ImportCommands::setFileChooser([&files](QFileDialog&) { return files; });
    for (auto _ : state) {
        trees::ImportCommands::BJDaoRuExecute(nullptr);
        state.PauseTiming();
        window.tree->store().clear();
        state.ResumeTiming();
    }
    trees::ImportCommands::setFileChooser({});
    search::JoinMThread(); // the merge passes read the folder that goes away next
    state.SetComplexityN(state.range(0));
    state.counters["files/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_ImportTextFiles)->RangeMultiplier(10)->Range(10, 1000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond)->Iterations(2);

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
