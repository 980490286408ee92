// Importing text files of 8 KB (realistic mixed Chinese and Latin text) as notes: 62, 250 and 1,000
// files (1x, 4x, 16x), into an empty library and into a library of 10,000 notes. Beside each import, in
// the same run: the same files (the notes' archives and pending texts, byte for byte) written through
// temporary names and made durable by one syncfs, each beside the import's own file in the library's
// folders and, a second baseline, all in a folder of their own; and the files' bytes written to one file
// and fsynced. Every figure is repeated (7 runs, import and baselines taking turns) and printed as
// min / median / max, with the ratios run by run and the CPU time of the import and of the first baseline.
// Arguments: the number of files, then the number of notes in the library (both by default).
#include "bench/support/NotesWindow.h"
#include "bench/support/RealisticText.h"
#include "bench/support/Spread.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/FileSystemSync.h"
#include "platform/core/Component.h"
#include "platform/core/FileHelpers.h"
#include "platform/tree/VirtualTree.h"
#include "editor/NoteWindows.h"
#include "storage/FileId.h"
#include "storage/MainForm.h"
#include "storage/MainPaths.h"
#include "storage/StoragePaths.h"
#include "storage/gui/LibraryCatalogue.h"
#include "storage/gui/SaveLibraryTree.h"
#include "trees/NodeRecord.h"
#include "trees/gui/ImportCommands.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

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
        // The main window's open dialog, made once with the window as in the program.
        auto* open = new QFileDialog(&main);
        open->setObjectName("OP1");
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

constexpr int kRuns = 7;

// The files an import made: path and bytes of every note's archive and pending text.
struct MadeFiles {
    QStringList paths;
    QList<QByteArray> bytes;
};

MadeFiles filesOfImport(const platform::NodeStore& store, int firstNew, const QString& library)
{
    MadeFiles made;
    for (int i = firstNew; i < store.topLevelCount(); ++i) {
        const QString id = trees::nodeRecord(store.topLevel(i)).ID;
        for (const QString& path : {storage::noteArchivePath(id), storage::pendingTextPath(library, id)}) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) {
                made.paths << path;
                made.bytes << f.readAll();
            }
        }
    }
    return made;
}

// Takes the notes of an import out again, with their files, so that every run starts from one library.
void undoImport(platform::NodeStore& store, int libraryNotes, const MadeFiles& made)
{
    store.beginUpdate();
    while (store.topLevelCount() > libraryNotes)
        store.deleteNode(store.topLevel(store.topLevelCount() - 1));
    store.endUpdate();
    for (const QString& path : made.paths)
        QFile::remove(path);
}

// The baseline of the goal: the same files written through temporary names and renamed (as the import
// writes them), then one syncfs. Each file is written as `name(i)`.
template <class Name>
void sameWritesAndOneSyncfs(const MadeFiles& made, const QString& folder, Name&& name)
{
    platform::FileSystemSync sync({folder});
    for (qsizetype i = 0; i < made.paths.size(); ++i)
        platform::writeFileAtomic(name(i), made.bytes[i], nullptr, platform::Durability::Deferred);
    sync.sync();
}

// Beside the import's own file, in the same folder.
QString besideImported(const MadeFiles& made, qsizetype i) { return made.paths[i] + QStringLiteral(".base"); }

void rawWriteAndFsync(const QByteArray& all, const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    if (::write(fd, all.constData(), size_t(all.size())) == all.size())
        ::fsync(fd);
    ::close(fd);
}

void measure(int fileCount, int libraryNotes)
{
    QTemporaryDir program;
    BenchWindow window(program.path());
    window.fill(libraryNotes);
    TextFiles files(fileCount);
    const QString baselineFolder = program.path() + "/baseline";
    QDir().mkpath(baselineFolder);
    ::sync(); // the set-up's files are on disk before the first measured run
    trees::ImportCommands::setFileChooser([&files](QFileDialog&) { return files.paths; });
    platform::NodeStore& store = window.tree->store();
    // The import's merge pass runs after the command on the worker; it is not part of the import's time,
    // and it would take the pending texts that the baseline writes again.
    editor::setProgramClosing(true);

    std::vector<double> imports, sameWrites, ownFolder, raw, importCpu, sameWritesCpu;
    for (int run = 0; run < kRuns; ++run) {
        double cpu = bench::cpuSeconds();
        imports.push_back(bench::timeRuns(1, [] { trees::ImportCommands::BJDaoRuExecute(nullptr); }).front());
        importCpu.push_back(bench::cpuSeconds() - cpu);
        const MadeFiles made = filesOfImport(store, libraryNotes, window.library);
        if (made.paths.size() != 2 * fileCount)
            std::fprintf(stderr, "the import made %lld files, not %d\n", qlonglong(made.paths.size()), 2 * fileCount);
        ::sync();
        cpu = bench::cpuSeconds();
        sameWrites.push_back(bench::timeRuns(1, [&] {
            sameWritesAndOneSyncfs(made, baselineFolder, [&](qsizetype i) { return besideImported(made, i); });
        }).front());
        sameWritesCpu.push_back(bench::cpuSeconds() - cpu);
        ::sync();
        ownFolder.push_back(bench::timeRuns(1, [&] {
            sameWritesAndOneSyncfs(made, baselineFolder, [&](qsizetype i) { return baselineFolder + QStringLiteral("/f%1").arg(i); });
        }).front());
        raw.push_back(bench::timeRuns(1, [&] { rawWriteAndFsync(files.all, baselineFolder + "/raw.bin"); }).front());
        for (qsizetype i = 0; i < made.paths.size(); ++i)
            QFile::remove(besideImported(made, i));
        undoImport(store, libraryNotes, made);
        for (const QString& name : QDir(baselineFolder).entryList(QDir::Files))
            QFile::remove(baselineFolder + "/" + name);
        ::sync();
    }
    trees::ImportCommands::setFileChooser({});
    editor::setProgramClosing(false);

    char label[96];
    std::printf("\n%d files of 8 KB into a library of %d notes (%d runs, min / median / max)\n", fileCount,
                libraryNotes, kRuns);
    bench::printSpread("  import", bench::spreadOf(imports));
    std::snprintf(label, sizeof label, "  same %d files + one syncfs", 2 * fileCount);
    bench::printSpread(label, bench::spreadOf(sameWrites));
    bench::printSpread("  the same in a folder of their own", bench::spreadOf(ownFolder));
    bench::printSpread("  raw write + fsync of the text bytes", bench::spreadOf(raw));
    bench::printRatio("  import / (same files + one syncfs)", bench::ratioSpread(imports, sameWrites));
    bench::printRatio("  import / (the same, folder of their own)", bench::ratioSpread(imports, ownFolder));
    bench::printRatio("  import / raw write + fsync", bench::ratioSpread(imports, raw));
    bench::printSpread("  CPU time of the import", bench::spreadOf(importCpu));
    bench::printSpread("  CPU time of the same files + one syncfs", bench::spreadOf(sameWritesCpu));
    bench::printRatio("  import / (same files + one syncfs), CPU", bench::ratioSpread(importCpu, sameWritesCpu));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> counts{62, 250, 1000};
    if (argc > 1)
        counts = {std::atoi(argv[1])};
    std::vector<int> libraries{0, kLargeLibrary};
    if (argc > 2)
        libraries = {std::atoi(argv[2])};
    for (const int libraryNotes : libraries)
        for (const int n : counts)
            measure(n, libraryNotes);
    return 0;
}
