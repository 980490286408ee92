// Deleting 2,000 notes for good from the recycle bin (the command after its question: checks durable, the
// hidden nodes out of their library, the library and the bin saved, markers and pages), beside the same
// number deleted from the notes tree in the same run. Each repeated 5 times (min / median / max), with
// the longest time the window's event loop waited during each deletion.
#include "bench/support/NotesWindow.h"
#include "bench/support/RealisticText.h"
#include "bench/support/Spread.h"
#include "editor/NoteWindows.h"
#include "storage/StoragePaths.h"
#include "storage/gui/Dialogs.h"
#include "storage/gui/SaveLibraryTree.h"
#include "trees/gui/NoteDeletion.h"
#include "trees/gui/RecycleBin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

constexpr int kRuns = 5;
constexpr int kNotes = 2000;

struct BenchWindow : bench::NotesWindow {
    explicit BenchWindow(const QString& programFolder)
        : NotesWindow(programFolder)
    {
        bin = new platform::VirtualTree(&main);
        bin->setObjectName("TreeHuiShouZhan");
        main.resize(400, 600);
        main.show();
    }

    // A library of n notes with a page and a pending text each, all selected.
    void fill(qint64 firstId)
    {
        openLibrary();
        bench::RealisticText text(5);
        const QByteArray page = text.utf8(2000);
        platform::NodeStore& store = tree->store();
        store.clear();
        store.beginUpdate();
        for (int i = 0; i < kNotes; ++i) {
            const QString id = addNote(text.title(), QString::number(firstId + i)).ID;
            for (const auto& [path, bytes] : {std::pair{storage::noteArchivePath(id), page},
                                              std::pair{storage::pendingTextPath(library, id), page.left(600)}}) {
                QFile f(path);
                f.open(QIODevice::WriteOnly);
                f.write(bytes);
            }
        }
        store.endUpdate();
        storage::SaveLibraryTree(0, library);
        store.selectAll(true);
        ::sync();
    }

    platform::VirtualTree* bin;
};

// The seconds delete takes, and the longest wait of the event loop meanwhile (s).
std::pair<double, double> timed(const std::function<void()>& deletion)
{
    QElapsedTimer sinceRound;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, sinceRound.restart()); });
    tick.start(0);
    sinceRound.start();
    const double seconds = bench::timeRuns(1, deletion)[0];
    longest = std::max(longest, sinceRound.elapsed());
    return {seconds, double(longest) / 1000};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir program;
    BenchWindow window(program.path());
    bench::answerEveryQuestionYes();
    editor::setProgramClosing(true); // no merge pass: each run starts from the same files
    std::vector<double> bin, binWait, notes, notesWait;
    for (int r = 0; r < kRuns; ++r) {
        window.fill(501213202605000000LL + qint64(r) * 100000);
        trees::RecycleBin::BJdelReClick(nullptr);
        window.bin->store().selectAll(true);
        const auto [b, bw] = timed([&] { trees::NoteDeletion::DeleteSelectedNotes(2, window.bin); });
        bin.push_back(b);
        binWait.push_back(bw);

        window.fill(601213202605000000LL + qint64(r) * 100000);
        const auto [n, nw] = timed([] { trees::NoteDeletion::BJdelExecute(nullptr); });
        notes.push_back(n);
        notesWait.push_back(nw);
    }
    editor::setProgramClosing(false);
    storage::setDialogScript({});

    std::printf("%d runs each, min / median / max\n", kRuns);
    bench::printSpread("delete 2000 notes from the bin", bench::spreadOf(bin));
    bench::printSpread("  longest wait of the event loop", bench::spreadOf(binWait));
    bench::printSpread("  the same from the notes tree", bench::spreadOf(notes));
    bench::printSpread("  longest wait of the event loop", bench::spreadOf(notesWait));
    bench::printRatio("  bin / notes tree, run by run", bench::ratioSpread(bin, notes));
    return 0;
}
