#include "trees/gui/ImportCommands.h"

#include "editor/NoteWindows.h"
#include "platform/tree/VirtualTree.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/ParallelFor.h"
#include "platform/desktop/FileDialogNames.h"
#include "search/MThread.h"
#include "storage/FileHelpers.h"
#include "storage/MainForm.h"
#include "storage/NoteBatch.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "storage/gui/BusyCursor.h"
#include "storage/gui/CreateNote.h"
#include "storage/gui/SaveLibraryTree.h"
#include "trees/NodeRecord.h"
#include "trees/NoteChecks.h"
#include "trees/NoteIds.h"
#include "trees/TextImport.h"
#include "trees/TreeFile.h"
#include "trees/TreeTexts.h"
#include "trees/gui/MainTrees.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace trees {

namespace {

// How long the import may run between two rounds of painting.
constexpr qint64 kPaintIntervalMs = 50;
// Files read and built together on the cores between two looks at the clock.
constexpr qsizetype kChunk = 256;
// Checks settled together on one core.
constexpr qsizetype kSettleSlice = 64;

// One chosen file on its way to a note; failure names what stopped it.
struct Imported {
    QString file;
    storage::NewNote note;
    QString failure;
    bool checked = false; // its check is written
    QStringList written;  // its files, once written
};

// Any thread: the file's title and text.
QString readNote(Imported& item)
{
    try {
        QByteArray bytes;
        QString error;
        if (platform::readWholeFile(item.file, bytes, &error) != platform::ReadStatus::Ok)
            return error.isEmpty() ? QDir::toNativeSeparators(item.file) : error;
        item.note.title = ImportTitle(item.file);
        item.note.text = ImportText(bytes);
        return QString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// Threads that make notes: the file system adds the names of one folder one at a time, so that more
// threads than this mostly wait for each other, spinning.
int makers() { return std::min(8, QThread::idealThreadCount()); }

// Any thread: the note's files' bytes (with a frame that wraps, its page too), then its check and its
// files written, in that order; false when one step failed.
bool make(Imported& item, const storage::PageFrame& frame)
{
    try {
        storage::encodeNote(item.note, frame);
        NoteChecks::write(item.note.libraryId, item.note.id);
        item.checked = true;
        item.written = storage::writeNoteFiles(item.note, storage::NoteBatch::kDurability);
        return true;
    } catch (const std::exception& e) {
        item.failure = QString::fromUtf8(e.what());
        return false;
    }
}

// Files start .. start + count of the chosen ones; the first `begun` have their ids. Every item before
// the first that failed is made; items after it may be made too.
struct Chunk {
    qsizetype start = 0;
    qsizetype count = 0;
    qsizetype begun = 0;
    std::vector<Imported> items;
    std::future<void> built; // build() running on other threads

    // Any thread: item i's file read into its note.
    Imported& read(const QStringList& files, qsizetype i)
    {
        Imported& item = items[size_t(i)];
        item.file = files.at(start + i);
        item.failure = readNote(item);
        return item;
    }
    // Any thread, with a frame that wraps: everything but the ids and the nodes.
    void build(const QStringList& files, const storage::PageFrame& frame)
    {
        platform::parallelFor(begun, [&](qsizetype i) {
            Imported& item = read(files, i);
            return item.failure.isEmpty() && make(item, frame);
        }, makers());
    }
    // GUI thread, when pages need the page builder here: read on the cores, pages here, the rest on the cores.
    void buildHere(const QStringList& files, const storage::PageFrame& frame)
    {
        platform::parallelFor(begun, [&](qsizetype i) { return read(files, i).failure.isEmpty(); });
        qsizetype paged = 0;
        for (; paged < begun && items[size_t(paged)].failure.isEmpty() && !items[size_t(paged)].file.isEmpty(); ++paged)
            storage::buildPage(items[size_t(paged)].note);
        platform::parallelFor(paged, [&](qsizetype i) { return make(items[size_t(i)], frame); }, makers());
    }
    // The items made before the first that failed (begun when none failed).
    qsizetype made() const
    {
        qsizetype i = 0;
        while (i < begun && !items[size_t(i)].written.isEmpty())
            ++i;
        return i;
    }
};

// The note ids of the top-level nodes from position `from` on: the notes this import added.
QSet<QString> importedNoteIds(const platform::VirtualTree* tree, int from)
{
    QSet<QString> ids;
    if (tree)
        for (int i = from; i < tree->store().topLevelCount(); ++i)
            ids.insert(noteIdOf(nodeRecord(tree->store().topLevel(i)).ID));
    return ids;
}

// False only when the library's tree file on disk is known to name none of these notes.
bool treeFileMayName(const QString& libraryId, const QSet<QString>& noteIds)
{
    platform::NodeStore onDisk;
    try {
        LoadTreeFile(onDisk, storage::libraryTreePath(libraryId), false);
    } catch (const std::exception&) {
        return true;
    }
    for (const platform::TreeNode* node : onDisk.nodes())
        if (const NoteNodeData* record = findRecord(node); record && noteIds.contains(noteIdOf(record->ID)))
            return true;
    return false;
}

ImportCommands::FileChooser& chooser()
{
    static ImportCommands::FileChooser c;
    return c;
}

// OP1, the main window's open dialog, prepared for the import (a dialog of its own without one).
QStringList chooseFiles()
{
    auto* main = qobject_cast<QWidget*>(storage::ZI2020Main());
    auto* action = storage::mainComponent<QAction>("BJDaoRu");
    std::unique_ptr<QFileDialog> own;
    QFileDialog* dialog = storage::mainComponent<QFileDialog>("OP1");
    if (!dialog) {
        own = std::make_unique<QFileDialog>(main);
        dialog = own.get();
    }
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setDirectory(storage::GetFolderPath(20));
    dialog->selectFile(QString());
    dialog->setWindowTitle(action ? action->text() : QString());
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(QString::fromLatin1(ImportCommands::kFilter));
    // Names typed into its name box are taken as typed, one that names no file included: the import
    // then stops there with the name shown, instead of leaving it out.
    platform::useFileNameBox(*dialog);
    if (chooser())
        return chooser()(*dialog);
    return dialog->exec() == QDialog::Accepted ? platform::chosenFiles(*dialog) : QStringList();
}

} // namespace

void ImportCommands::setFileChooser(FileChooser c) { chooser() = std::move(c); }

void ImportCommands::BJDaoRuExecute(QObject*)
{
    if (openLibraryDescriptor().isEmpty())
        return;
    const QStringList files = chooseFiles();
    if (files.isEmpty())
        return;
    QString failedFile;
    QString failure;
    {
        storage::BusyCursor busy;
        platform::VirtualTree* tree = TreeBJ();
        const int before = tree ? tree->store().topLevelCount() : 0;
        storage::NoteBatch batch; // the ids in use, taken once
        QElapsedTimer sincePaint;
        sincePaint.start();
        const storage::PageFrame frame = storage::currentPageFrame();
        QString libraryId;
        QStringList checked; // the notes whose check is written: each lives only if the saved tree names it
        // Reading and decoding the files, building their notes' files and writing them take the cores;
        // the ids and the nodes stay on this thread, in the order of the files. A chunk gets its ids
        // (prepare), then the cores make it (launch) while this thread adds the nodes of the one before.
        auto prepare = [&](qsizetype start) {
            auto chunk = std::make_unique<Chunk>();
            chunk->start = start;
            chunk->count = std::min<qsizetype>(kChunk, files.size() - start);
            chunk->items.resize(size_t(chunk->count));
            while (chunk->begun < chunk->count && storage::beginNote(chunk->items[size_t(chunk->begun)].note, &batch))
                ++chunk->begun;
            return chunk;
        };
        auto launch = [&](Chunk* c) {
            if (frame.wraps)
                c->built = std::async(std::launch::async, [c, &files, &frame] { c->build(files, frame); });
            else
                c->buildHere(files, frame);
        };
        // Keeps the window painting; user input waits, so nothing switches the library meanwhile.
        auto paint = [&] {
            if (sincePaint.elapsed() >= kPaintIntervalMs) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                sincePaint.restart();
            }
        };
        std::unique_ptr<Chunk> next = prepare(0);
        launch(next.get());
        while (next) {
            const std::unique_ptr<Chunk> chunk = std::move(next);
            const qsizetype after = chunk->start + chunk->count;
            // The next chunk's ids while this one is built: the cores go on with it as soon as this one is made.
            if (chunk->begun == chunk->count && after < files.size())
                next = prepare(after);
            if (chunk->built.valid()) {
                while (chunk->built.wait_for(std::chrono::milliseconds(
                           std::max<qint64>(1, kPaintIntervalMs - sincePaint.elapsed()))) != std::future_status::ready)
                    paint();
                chunk->built.get();
            }
            const qsizetype made = chunk->made();
            if (made < chunk->count)
                next.reset(); // its ids stay unused
            if (next)
                launch(next.get());
            for (qsizetype i = 0; i < chunk->begun; ++i) {
                Imported& item = chunk->items[size_t(i)];
                if (item.checked) {
                    libraryId = item.note.libraryId;
                    checked << item.note.id;
                }
                for (const QString& path : std::as_const(item.written))
                    batch.written(path);
            }
            for (qsizetype i = 0; i < made; ++i)
                storage::addNoteNode(1, chunk->items[size_t(i)].note);
            if (made < chunk->count) {
                // Stopped by a file, or the library was closed meanwhile. Notes made after the file that
                // stopped go again (the batch's files are kept until the end).
                if (made < chunk->begun) {
                    failedFile = chunk->items[size_t(made)].file;
                    failure = chunk->items[size_t(made)].failure;
                    QStringList unused;
                    for (qsizetype i = made + 1; i < chunk->begun; ++i)
                        unused += chunk->items[size_t(i)].written;
                    batch.discard(unused);
                }
                break;
            }
            paint();
        }
        // After the save, or after taking the import back: the notes the tree file on disk names keep
        // their files, the others' go. A pass running now may have read a text that is gone: a marker
        // takes it out again (one that had removed its file already left the batch's marker).
        // Without `named`, the ids the tree file names are read from it.
        auto settle = [&](std::optional<QSet<QString>> named = std::nullopt) {
            if (checked.isEmpty())
                return;
            if (!named)
                named = NoteChecks::namedNotes(libraryId);
            if (!named)
                return; // the checks stay for the next run's first merge pass
            const bool markers = search::MThreadBusy();
            const qsizetype slices = (checked.size() + kSettleSlice - 1) / kSettleSlice;
            platform::parallelFor(slices, [&](qsizetype i) {
                try {
                    NoteChecks::settleByNames(libraryId, checked.mid(i * kSettleSlice, kSettleSlice), *named, markers);
                } catch (const storage::StorageError&) {
                    // The checks left stay for the next run's first merge pass.
                }
            });
        };
        // Takes the notes of this import out again, with their files: nothing names files that may be
        // torn, and a failed save leaves the library as it was.
        auto takeBack = [&] {
            if (tree) {
                platform::NodeStore& store = tree->store();
                store.beginUpdate();
                while (store.topLevelCount() > before)
                    store.deleteNode(store.topLevel(store.topLevelCount() - 1));
                store.endUpdate();
            }
            batch.discard();
            settle();
        };
        // Every new note's files reach the disk before the tree and the catalogue name them.
        try {
            batch.sync();
        } catch (const storage::StorageError& e) {
            takeBack();
            throw storage::FileError(treeMessage(TreeText::ImportNotDurable, {e.message()}));
        }
        // What was made is kept, also when a file stopped the import.
        const QString library = openLibraryId();
        try {
            storage::SaveLibraryTree(0, library);
        } catch (const storage::StorageError&) {
            // A tree file that could not be put back still names the new notes: they keep their files.
            if (treeFileMayName(library, importedNoteIds(tree, before)))
                settle();
            else
                takeBack();
            throw;
        }
        // The tree file just saved names every note of this import that has its node.
        settle(importedNoteIds(tree, before));
        if (!editor::programClosing())
            search::StartMThread();
    }
    if (!failedFile.isEmpty())
        throw storage::FileError(treeMessage(TreeText::ImportFailed, {QDir::toNativeSeparators(failedFile), failure}));
}

} // namespace trees
