// Deleting a library of 1,250 / 5,000 notes (the library command after its first question): every note's
// check written and made durable, then its marker put in its place and its archive removed, then the
// library's files. Beside it, in the same run, the same file operations done by hand and made durable by
// one syncfs. Each repeated 5 times (min / median / max), with the longest time the window's event loop
// waited during the deletion.
#include "bench/support/NotesWindow.h"
#include "bench/support/RealisticText.h"
#include "bench/support/Spread.h"
#include "editor/NoteWindows.h"
#include "platform/core/Component.h"
#include "platform/core/FileHelpers.h"
#include "platform/tree/VirtualTree.h"
#include "storage/FileId.h"
#include "storage/MainForm.h"
#include "storage/MainPaths.h"
#include "storage/StoragePaths.h"
#include "storage/gui/Dialogs.h"
#include "storage/gui/LibraryCatalogue.h"
#include "storage/gui/SaveLibraryTree.h"
#include "trees/NodeRecord.h"
#include "trees/gui/NoteDeletion.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kRuns = 5;

// The components the deletion reaches, shown.
struct BenchWindow : bench::NotesWindow {
    explicit BenchWindow(const QString& programFolder)
        : NotesWindow(programFolder)
    {
        main.resize(400, 600);
        main.show();
    }

    // A library of n notes: its tree, catalogue slice, one archive and one pending text per note.
    QStringList fill(int n, qint64 firstId)
    {
        openLibrary();
        bench::RealisticText text(5);
        QStringList ids;
        platform::NodeStore& store = tree->store();
        store.beginUpdate();
        for (int i = 0; i < n; ++i) {
            ids << addNote(text.title(), QString::number(firstId + i)).ID;
        }
        store.endUpdate();
        storage::SaveLibraryTree(0, library);
        return ids;
    }
};

// Every note's page and pending text, as a library in use has them.
void writeNoteFiles(const QStringList& ids, const QString& library)
{
    bench::RealisticText text(7);
    const QByteArray page = text.utf8(2000);
    for (const QString& id : ids) {
        QFile archive(storage::noteArchivePath(id));
        archive.open(QIODevice::WriteOnly);
        archive.write(page);
        QFile pending(storage::pendingTextPath(library, id));
        pending.open(QIODevice::WriteOnly);
        pending.write(page.left(600));
    }
}

struct Figures {
    std::vector<double> deletion;
    std::vector<double> baseline;
    std::vector<double> longestWait;
};

void run(int notes, Figures& f)
{
    QTemporaryDir program;
    BenchWindow window(program.path());
    storage::setLibraryNotesDeletion(&trees::NoteDeletion::DeleteLibraryNotes);
    bench::answerEveryQuestionYes();
    editor::setProgramClosing(true); // no merge pass: each run starts from the same files
    for (int r = 0; r < kRuns; ++r) {
        // The deletion through the command.
        const QStringList ids = window.fill(notes, 301213202605000000LL + qint64(r) * 100000);
        writeNoteFiles(ids, window.library);
        ::sync();
        QElapsedTimer sinceRound;
        qint64 longest = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceRound.restart());
        });
        tick.start(0);
        sinceRound.start();
        f.deletion.push_back(bench::timeRuns(1, [&] { storage::LibraryCatalogue(12, window.library, QString()); })[0]);
        longest = std::max(longest, sinceRound.elapsed());
        tick.stop();
        f.longestWait.push_back(double(longest) / 1000);

        // The same file operations by hand, durable by one syncfs.
        const QStringList same = window.fill(notes, 401213202605000000LL + qint64(r) * 100000);
        writeNoteFiles(same, window.library);
        window.tree->store().clear();
        ::sync();
        const QString library = window.library;
        f.baseline.push_back(bench::timeRuns(1, [&] {
            for (const QString& id : same) {
                const QByteArray marker = QFile::encodeName(storage::pendingTextPath(library, id));
                const QByteArray temp = marker + ".tmp";
                const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd >= 0)
                    ::close(fd);
                ::rename(temp.constData(), marker.constData());
                ::unlink(QFile::encodeName(storage::noteArchivePath(id)).constData());
            }
            ::unlink(QFile::encodeName(storage::libraryTreePath(library)).constData());
            const int dir = ::open(QFile::encodeName(storage::mainPaths().backupDir).constData(), O_RDONLY | O_DIRECTORY);
            ::syncfs(dir);
            ::close(dir);
        })[0]);
        storage::LibraryCatalogue(12, library, QString()); // the catalogue record goes; nothing else is left
    }
    editor::setProgramClosing(false);
    storage::setDialogScript({});
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("%d runs each, min / median / max\n", kRuns);
    for (int notes : {1250, 5000}) {
        Figures f;
        run(notes, f);
        char label[96];
        std::snprintf(label, sizeof label, "delete a library of %d notes", notes);
        bench::printSpread(label, bench::spreadOf(f.deletion));
        std::snprintf(label, sizeof label, "  same files by hand, one syncfs (%d)", notes);
        bench::printSpread(label, bench::spreadOf(f.baseline));
        std::snprintf(label, sizeof label, "  ratio, run by run (%d)", notes);
        bench::printRatio(label, bench::ratioSpread(f.deletion, f.baseline));
        std::snprintf(label, sizeof label, "  longest wait of the event loop (%d)", notes);
        bench::printSpread(label, bench::spreadOf(f.longestWait));
    }
    return 0;
}
