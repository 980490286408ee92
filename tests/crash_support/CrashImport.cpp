/*
 * Drives the program's own import, deletion and bin commands for the crash saver, on one window
 * kept for the whole process. openImportLibrary must run first: it builds the ImportRun that run()
 * dereferences, loads the bin and library trees, and answers every later dialog. Each generation
 * kind then imports files named by importTitle through a scripted file chooser. It calls
 * startAgain to settle the bin and merge the pending texts. Then it selects tree nodes by the
 * generation and index parsed from their captions and runs a command on that selection.
 */
#include "crash_support/CrashImport.h"

#include "crash_support/CrashGenerations.h"
#include "../bench/support/NotesWindow.h"
#include "editor/NoteWindows.h"
#include "platform/core/FileHelpers.h"
#include "search/MergePass.h"
#include "storage/CatalogueFile.h"
#include "storage/MainPaths.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "storage/gui/Dialogs.h"
#include "storage/gui/LibraryCatalogue.h"
#include "storage/gui/SaveLibraryTree.h"
#include "trees/BinSettling.h"
#include "trees/NoteChecks.h"
#include "trees/StartRecord.h"
#include "trees/TreeFile.h"
#include "trees/gui/ImportCommands.h"
#include "trees/gui/NoteDeletion.h"
#include "trees/gui/RecycleBin.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QMessageBox>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <stdexcept>

namespace crash {

namespace {

// The window over the program folder; made once, at the first generation of the run.
struct ImportRun {
    // Gives the main window two actions and a bin tree with these object names, all owned by
    // window.main.
    explicit ImportRun(const QString& programFolder) : window(programFolder)
    {
        for (const char* name : {"EXEClose", "BJDaoRu"}) {
            auto* a = new QAction(&window.main);
            a->setObjectName(name);
        }
        bin = new platform::VirtualTree(&window.main);
        bin->setObjectName("TreeHuiShouZhan");
    }
    bench::NotesWindow window;
    platform::VirtualTree* bin;
    // Folder for the text files that each import writes and then removes again.
    QTemporaryDir sources;
};

std::unique_ptr<ImportRun>& runHolder()
{
    // Static, so the run outlives each generation; it stays empty until openImportLibrary fills
    // it, and run() needs it filled.
    static std::unique_ptr<ImportRun> r;
    return r;
}

ImportRun& run() { return *runHolder(); }

// Opens the library in the notes tree, adding it to the catalogue first when the catalogue lacks it.
void openLibrary()
{
    bench::NotesWindow& w = run().window;
    const std::optional<storage::Catalogue> catalogue = storage::CatalogueFile::load(storage::mainPaths().catalogueFile);
    // Having no catalogue at all is treated like a catalogue without the library, so the library
    // is added then too.
    if (!catalogue || catalogue->find(kLibraryId) < 0)
        storage::LibraryCatalogue(1, kLibraryId, QStringLiteral("crash"));
    w.library = kLibraryId;
    platform::setHint(w.kuOP, QStringLiteral("2[!|3~") + kLibraryId);
    trees::LoadTreeFile(w.tree->store(), storage::libraryTreePath(kLibraryId), true);
}

} // namespace

void openImportLibrary(const QString& programFolder, bool startAgainFirst)
{
    // Each call replaces the run, which destroys the old window and bin tree and makes new ones.
    runHolder() = std::make_unique<ImportRun>(programFolder); // sets the program folder and its paths
    trees::LoadTreeFile(run().bin->store(), storage::mainPaths().recycleBinFile, false);
    // The bin tree is already loaded here, so startAgain can settle it before the library is
    // opened.
    if (startAgainFirst)
        startAgain();
    openLibrary();
    storage::setLibraryNotesDeletion(&trees::NoteDeletion::DeleteLibraryNotes);
    editor::setProgramClosing(true); // no merge pass of the worker: the check reads the pending texts
    // Every dialog a command opens is answered at once: a message box with a Yes button gets that
    // button clicked, and any other dialog is rejected.
    storage::setDialogScript([](QDialog* box, const storage::DialogRequest&) {
        auto* question = qobject_cast<QMessageBox*>(box);
        if (QAbstractButton* yes = question ? question->button(QMessageBox::Yes) : nullptr)
            yes->click();
        else
            box->reject();
    });
}

void importOnce(const QDir&, qint64 g, int count)
{
    QStringList files;
    for (int i = 0; i < count; ++i) {
        // For g = 7 and count = 3, the files are 7-0.txt, 7-1.txt and 7-2.txt.
        const QString path = run().sources.filePath(importTitle(g, i) + QStringLiteral(".txt"));
        QFile f(path);
        // A short write counts as a failure, so a half-written source never reaches the import.
        if (!f.open(QIODevice::WriteOnly) || f.write(importText(g, i)) != importText(g, i).size())
            throw std::runtime_error("cannot write the files to import");
        files << path;
    }
    // The chooser hands the command the whole list without showing a dialog; removing the sources
    // afterwards leaves the folder empty for the next generation.
    trees::ImportCommands::setFileChooser([files](QFileDialog&) { return files; });
    trees::ImportCommands::BJDaoRuExecute(nullptr);
    for (const QString& path : files)
        QFile::remove(path);
}

void startAgain()
{
    const trees::StartRecord start = trees::StartRecord::read();
    // The bin is settled only when a run exists; the leftover checks and the merge pass do not
    // need the window.
    if (runHolder())
        trees::SettleRecycleBin(run().bin->store(), storage::mainPaths().recycleBinFile, start);
    trees::NoteChecks::settleLeftOver(start);
    const search::MergePass::Report report =
        search::MergePass(storage::mainPaths().backupDir, [] { return false; }).run();
    if (!report.problems.isEmpty())
        throw storage::FileError(report.problems.join(u'\n'));
}

namespace {

// Captions read "g-i": "12-3" gives generation 12 and index 3.
qint64 generationOf(platform::TreeNode* n) { return trees::nodeRecord(n).Cap.section(u'-', 0, 0).toLongLong(); }
int indexOf(platform::TreeNode* n) { return trees::nodeRecord(n).Cap.section(u'-', 1, 1).toInt(); }

// Selects the nodes of the tree that pick takes; whether there was one.
bool selectWhere(platform::VirtualTree* tree, const std::function<bool(platform::TreeNode*)>& pick)
{
    platform::NodeStore& store = tree->store();
    // Cleared first, so the command that follows acts on exactly the picked nodes and on nothing
    // selected before.
    store.clearSelection();
    bool any = false;
    for (platform::TreeNode* n : store.nodes())
        if (pick(n)) {
            store.setSelected(n, true);
            any = true;
        }
    return any;
}

} // namespace

void deleteOnce(const QDir& dataDir, qint64 g)
{
    importOnce(dataDir, g, kDeletionNotes);
    startAgain();
    // Older generations are deleted for good before the new nesting, so the nested notes of g - 1
    // leave together with their parents.
    if (selectWhere(run().window.tree, [g](platform::TreeNode* n) { return generationOf(n) < g; }))
        trees::NoteDeletion::BJdelExecute(nullptr);
    // Every fourth note of generation g goes below the one before it and into the bin: the next
    // generation's deletion takes it with its parent, and its bin entry with it.
    platform::NodeStore& store = run().window.tree->store();
    // Pairs are gathered before any move, because moving a node changes the top-level indices the
    // scan walks. If generation g lies in index order, notes 3, 7, …, 59 go under 2, 6, …, 58.
    std::vector<std::pair<platform::TreeNode*, platform::TreeNode*>> nested;
    for (int i = 0; i + 1 < store.topLevelCount(); ++i)
        if (generationOf(store.topLevel(i + 1)) == g && indexOf(store.topLevel(i + 1)) % 4 == 3)
            nested.emplace_back(store.topLevel(i + 1), store.topLevel(i));
    for (const auto& [child, parent] : nested)
        store.moveNode(child, parent, platform::AttachMode::AsLastChild);
    storage::SaveLibraryTree(0, kLibraryId);
    // Only the notes nested above have a parent, so only they go to the bin.
    if (selectWhere(run().window.tree, [&](platform::TreeNode* n) { return n->parent() && generationOf(n) == g; }))
        trees::RecycleBin::BJdelReClick(nullptr);
}

// Each deletion kind deletes first what the generation before it left: a kill, which comes soon after a
// generation has ended, then meets the deletion most often.
void binDeleteOnce(const QDir& dataDir, qint64 g)
{
    // DeleteSelectedNotes answering false after a selection means nothing was deleted, and that
    // stops the saver.
    if (selectWhere(run().bin, [g](platform::TreeNode* n) { return generationOf(n) < g; }))
        if (!trees::NoteDeletion::DeleteSelectedNotes(2, run().bin))
            throw std::runtime_error("the bin deletion did nothing");
    importOnce(dataDir, g, kDeletionNotes);
    startAgain();
    if (selectWhere(run().window.tree, [g](platform::TreeNode* n) { return generationOf(n) == g && n->isVisible(); }))
        trees::RecycleBin::BJdelReClick(nullptr);
}

void binMoveOnce(const QDir& dataDir, qint64 g)
{
    QSet<QString> picked;
    // The set admits only the first entry met for each note ID, so a note with several bin entries
    // loses one per generation; for g = 5, entries of generations up to 3 are candidates.
    if (selectWhere(run().bin, [&](platform::TreeNode* n) {
            const QString& id = trees::nodeRecord(n).ID;
            if (generationOf(n) >= g - 1 || picked.contains(id))
                return false;
            picked.insert(id);
            return true;
        }))
        if (!trees::NoteDeletion::DeleteSelectedNotes(2, run().bin))
            throw std::runtime_error("the bin deletion did nothing");
    // For g = 5, the restored notes are those of generation 4 with index 0, 3, 6 and so on.
    if (selectWhere(run().bin, [g](platform::TreeNode* n) { return generationOf(n) == g - 1 && indexOf(n) % 3 == 0; }))
        trees::RecycleBin::HuiFu1Click(nullptr);
    importOnce(dataDir, g, kBinMoveNotes);
    startAgain();
    // Visible notes of older generations all go to the bin; of generation g, only those with an
    // even index go.
    if (selectWhere(run().window.tree,
                    [g](platform::TreeNode* n) { return n->isVisible() && (generationOf(n) < g || indexOf(n) % 2 == 0); }))
        trees::RecycleBin::BJdelReClick(nullptr);
}

void libraryDeleteOnce(const QDir& dataDir, qint64 g)
{
    const std::optional<storage::Catalogue> catalogue = storage::CatalogueFile::load(storage::mainPaths().catalogueFile);
    // The catalogue's deletion must answer "YES"; any other answer throws.
    if (catalogue && catalogue->find(kLibraryId) >= 0)
        if (storage::LibraryCatalogue(12, kLibraryId, QString()) != u"YES")
            throw std::runtime_error("the library deletion did nothing");
    // openLibrary adds the library again whenever the catalogue now lacks it.
    openLibrary();
    // For g = 8, the library stays empty: its tree file is saved and nothing is imported.
    if (g % 4 == 0) {
        // An empty library, with its tree file.
        trees::SaveTreeFile(run().window.tree->store(), storage::libraryTreePath(kLibraryId));
        return;
    }
    importOnce(dataDir, g, kDeletionNotes);
    startAgain();
    // A third of the notes wait in the bin.
    if (selectWhere(run().window.tree, [](platform::TreeNode* n) { return generationOf(n) >= 0 && n->isVisible()
                                                                          && indexOf(n) % 3 == 0; }))
        trees::RecycleBin::BJdelReClick(nullptr);
}

} // namespace crash
