#include "trees/gui/NoteDeletion.h"

#include "editor/NoteWindows.h"
#include "platform/core/FileSystemSync.h"
#include "platform/core/WhileEventsTurn.h"
#include "platform/tree/VirtualTree.h"
#include "search/MThread.h"
#include "storage/FileHelpers.h"
#include "storage/FileId.h"
#include "storage/MainPaths.h"
#include "storage/RecordField.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "storage/gui/BusyCursor.h"
#include "storage/gui/Dialogs.h"
#include "storage/gui/LibraryCatalogue.h"
#include "storage/gui/SaveLibraryTree.h"
#include "trees/BinSettling.h"
#include "trees/CommandFiles.h"
#include "trees/DeletionQuestion.h"
#include "trees/NodeRecord.h"
#include "trees/NoteChecks.h"
#include "trees/NoteIds.h"
#include "trees/TreeFile.h"
#include "trees/gui/BinCommandUndo.h"
#include "trees/gui/DeletionReach.h"
#include "trees/gui/FixedTrees.h"
#include "trees/gui/LibraryCommands.h"
#include "trees/gui/MainTrees.h"
#include "trees/gui/NoteLocator.h"
#include "trees/gui/PaintBudget.h"
#include "trees/gui/TreeRollback.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace trees {

using platform::NodeStore;
using platform::TreeNode;
using platform::VirtualTree;

namespace {

// How long a deletion may run between two rounds of painting (PaintBudget), and over how many notes at
// most when they go quickly.
constexpr qint64 kPaintIntervalNs = 40'000'000;
constexpr int kNotesPerPaint = 256;
// How often the window paints while the disk syncs.
constexpr int kWaitStepMs = 10;

QString field(const QString& key, int n) { return storage::RecordField(QStringLiteral("|"), key, n, QStringLiteral("NULL")); }

// Keeps the window painting while a long deletion runs; user input waits, so nothing switches the library
// or changes a tree meanwhile.
class Painting {
public:
    Painting() { m_since.start(); }
    // After each step.
    void now()
    {
        const bool due = m_budget.dueAfterStep(m_since.nsecsElapsed());
        if (due || ++m_notes % kNotesPerPaint == 0)
            paint();
    }
    // A round between two steps that each take long on a busy machine.
    void paint()
    {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        restart();
    }
    // Runs work on a thread of its own (a sync of the disk may take long) and paints until it is done.
    template <typename Work>
    auto meanwhile(Work work)
    {
        struct Restart {
            Painting& painting;
            ~Restart() { painting.restart(); }
        } restart{*this};
        return platform::whileEventsTurn(std::move(work), std::chrono::milliseconds(kWaitStepMs));
    }

private:
    void restart()
    {
        m_since.restart();
        m_budget.painted();
    }

    QElapsedTimer m_since;
    PaintBudget m_budget{kPaintIntervalNs};
    int m_notes = 0;
};

// Above this many nodes a change of the selection or a removal reaches the view as one reset instead of
// one signal per node (each of which costs the view a pass over its rows).
constexpr int kNodesForOneReset = 64;

void selectOnly(NodeStore& store, const std::vector<TreeNode*>& nodes)
{
    const bool many = nodes.size() > std::size_t(kNodesForOneReset);
    if (many)
        store.beginUpdate();
    store.clearSelection();
    for (TreeNode* n : nodes)
        store.setSelected(n, true);
    if (many)
        store.endUpdate();
}

void removeSelectedNodes(NodeStore& store)
{
    const bool many = store.selectedCount() > kNodesForOneReset;
    if (many)
        store.beginUpdate();
    store.deleteSelectedNodes();
    if (many)
        store.endUpdate();
}

// The files of notes deleted for good. Ids that are not 18 digits reach no path.
class DoomedNotes {
public:
    void add(const QString& libraryId, const QString& noteId) { m_notes.append({libraryId, noteId}); }

    // Every note's check, each file kept in files first, written without waiting for the disk and then
    // made durable together: before any tree or catalogue stops naming the notes.
    void writeChecks(CommandFiles& files, Painting& painting, qsizetype from = 0) const
    {
        // Opened before the first write, so that a write-back error met from then on is reported.
        const platform::FileSystemSync sync({storage::mainPaths().backupDir});
        bool written = false;
        for (qsizetype i = from; i < m_notes.size(); ++i) {
            const auto& [libraryId, noteId] = m_notes[i];
            if (!storage::isFileId(noteId) || !storage::isFileId(libraryId))
                continue;
            files.keepCheck(NoteChecks::path(libraryId, noteId));
            NoteChecks::write(libraryId, noteId);
            written = true;
            painting.now();
        }
        QString error;
        if (written && !painting.meanwhile([&] { return sync.sync(&error); }))
            throw storage::FileError(error);
    }
    // Once nothing names the notes any more: every window closes without a question (so that no later
    // save of it lands over a marker), then each note's check becomes its marker and its page goes. The
    // files are settled on a thread of their own, so that a slow disk does not hold the window.
    void settle(Painting& painting) const
    {
        for (const auto& note : m_notes) {
            NoteWindowOp(1, note.second, QString());
            painting.now();
        }
        painting.meanwhile([this] {
            for (const auto& [libraryId, noteId] : m_notes) {
                if (storage::isFileId(noteId) && storage::isFileId(libraryId)) {
                    try {
                        NoteChecks::settleDeleted(libraryId, noteId);
                    } catch (const storage::StorageError&) {
                        // The check stays: the next run's first merge pass settles it.
                    }
                } else if (storage::isFileId(noteId)) {
                    storage::DeleteFileForced(storage::noteArchivePath(noteId));
                }
            }
        });
    }
    qsizetype size() const { return m_notes.size(); }

private:
    QList<std::pair<QString, QString>> m_notes;
};

// Runs a save after which the open library's files no longer name notes, keeping its tree file and the
// catalogue first so that a failure puts both back.
void keepAndSave(const std::function<void(CommandFiles&)>& save, CommandFiles& files)
{
    files.keep(storage::libraryTreePath(openLibraryId()));
    files.keep(storage::mainPaths().catalogueFile);
    save(files);
}

// The open library's removal, with the bin entries of its notes: the deletion's check, then the catalogue,
// then the bin without those entries, then the library's files. A run killed after the catalogue leaves
// the check, by which the next start drops the entries and deletes the files; a run killed before it
// leaves every binned note its entry. When a step fails the bin in memory is put back (the caller puts the
// files back, and the check with them only when every other file is back).
void removeOpenLibrary(const storage::LibraryRemoval& removal, CommandFiles& files)
{
    VirtualTree* bin = TreeHuiShouZhan();
    const QString libraryId = openLibraryId();
    files.keepCheck(NoteChecks::libraryDeletionPath(libraryId));
    NoteChecks::writeLibraryDeletion(libraryId);
    std::vector<TreeNode*> entries;
    if (bin)
        for (TreeNode* e : bin->store().nodes())
            if (libraryIdOf(nodeRecord(e).XID) == libraryId)
                entries.push_back(e);
    if (entries.empty()) {
        Painting().meanwhile([&] {
            removal.uncatalogue();
            removal.deleteFiles();
        });
        return;
    }
    NodeStore& binStore = bin->store();
    const QString binPath = storage::mainPaths().recycleBinFile;
    files.keep(binPath);
    TreeSnapshot before(binStore);
    try {
        // An entry of another library below one of these (none is made so) moves up.
        DropBinEntries(binStore, entries);
        const QByteArray binBytes = TreeFileBytes(binStore, binPath);
        Painting().meanwhile([&] {
            removal.uncatalogue();
            WriteTreeFileBytes(binPath, binBytes);
            removal.deleteFiles();
        });
    } catch (...) {
        before.restore();
        throw;
    }
}

// The deletion of bin entries: the hidden nodes are gathered as a selection of TreeBJ, one library at a
// time (the sorted keys keep each library's notes together); their checks are made durable, the nodes
// removed and the library saved; then the entries leave the bin and it is saved. Windows go, and markers
// and archives take the checks' place, only once all of that is stored. A failed switch or save puts
// every library, the bin and the files back as they were and throws.
void deleteBinNotes(const QStringList& keys, NodeStore& binStore, Painting& painting)
{
    VirtualTree* notes = TreeBJ();
    BinCommandUndo undo;
    DoomedNotes doomed;
    QSet<QString> gone; // library id + "|" + note id of each note deleted
    auto doom = [&](const QString& libraryId, const QString& noteId) {
        const QString key = SelectionKey(libraryId, noteIdOf(noteId));
        if (!gone.contains(key)) {
            gone.insert(key);
            doomed.add(libraryId, noteId);
        }
    };
    try {
        qsizetype i = 0;
        while (notes && i < keys.size()) {
            const QString libraryId = field(keys[i], 1);
            const qsizetype firstOfLibrary = doomed.size();
            std::vector<TreeNode*> hidden;
            LocateNote(0, libraryId, notes, 1, field(keys[i], 2)); // opens the library
            // The library's nodes by note id, so that finding each note is no walk over the tree.
            const QHash<QString, TreeNode*> byId = NotesById(notes->store());
            for (; i < keys.size() && field(keys[i], 1) == libraryId; ++i) {
                const QString noteId = field(keys[i], 2);
                TreeNode* node = byId.value(noteId);
                const NoteNodeData* r = findRecord(node);
                if (r && r->LX != 100)
                    continue; // restored meanwhile through another entry: the note lives, only this entry goes
                if (node)
                    hidden.push_back(node);
                doom(libraryId, noteId);
                painting.now();
            }
            // A hidden node leaves its tree with its branch: the notes below it go with it.
            for (TreeNode* h : hidden)
                for (TreeNode* d : notes->store().nodes(h))
                    doom(libraryId, nodeRecord(d).ID);
            selectOnly(notes->store(), hidden);
            doomed.writeChecks(undo.files(), painting, firstOfLibrary);
            removeSelectedNodes(notes->store());
            undo.keepOpenLibrary(true);
            storage::SaveLibraryTree(0, openLibraryId());
        }
        // Every other entry of a deleted note goes too (a note may have two, one left by a killed move).
        std::vector<TreeNode*> others;
        for (TreeNode* e : binStore.nodes()) {
            const NoteNodeData& r = nodeRecord(e);
            bool selected = false;
            for (const TreeNode* a = e; a && !selected; a = a->parent())
                selected = a->isSelected();
            if (!selected && gone.contains(SelectionKey(libraryIdOf(r.XID), noteIdOf(r.ID))))
                others.push_back(e);
        }
        DropBinEntries(binStore, others);
        removeSelectedNodes(binStore);
        FixedTrees::SaveRecycleBin();
    } catch (const std::exception& fault) {
        QStringList left = undo.undo();
        QString reason = QString::fromUtf8(fault.what());
        if (const auto* notPutBack = dynamic_cast<const FilesNotPutBack*>(&fault)) {
            reason = notPutBack->fault();
            left = notPutBack->notPutBack() + left;
        }
        if (left.isEmpty())
            throw;
        left.removeDuplicates();
        throw FilesNotPutBack(reason, left);
    }
    doomed.settle(painting);
}

} // namespace

void NoteDeletion::CollectSelection(VirtualTree* tree, QStringList& titles, QStringList& keys)
{
    if (!tree || tree->isEditing() || tree->store().selectedCount() == 0)
        return;
    keys.clear();
    titles.clear();
    NodeStore& store = tree->store();
    auto collect = [&](TreeNode* n) {
        const NoteNodeData& r = nodeRecord(n);
        keys << SelectionKey(libraryIdOf(r.XID), r.ID);
        titles << r.Cap;
    };
    for (TreeNode* root : store.selectedNodes(true)) {
        collect(root);
        for (TreeNode* d : store.nodes(root))
            collect(d);
    }
}

bool NoteDeletion::DeleteSelectedNotes(int type, VirtualTree* tree) { return deleteNotes(type, tree, {}); }

bool NoteDeletion::DeleteLibraryNotes(const storage::LibraryRemoval& removal)
{
    // File work runs on a thread of its own (a large text archive takes long to delete): the window
    // paints meanwhile.
    const QString libraryId = openLibraryId();
    if (!deleteNotes(1, TreeBJ(), [&](CommandFiles& files) { removeOpenLibrary(removal, files); }))
        return false;
    if (storage::isFileId(libraryId))
        NoteChecks::settleLibraryDeletion(libraryId);
    return true;
}

bool NoteDeletion::deleteNotes(int type, VirtualTree* tree, const std::function<void(CommandFiles&)>& saveAfter)
{
    // A library without notes still goes, with nothing to put back but its files.
    auto nothingToDelete = [&] {
        if (type != 1)
            return false;
        if (saveAfter) {
            CommandFiles files;
            files.allOrNone([&] { keepAndSave(saveAfter, files); });
        }
        return true;
    };
    if (!tree)
        return nothingToDelete();
    if (tree->isEditing())
        tree->endEditNode();
    NodeStore& store = tree->store();
    const QString question = storage::languageText(type == 1 ? storage::lang::KuAllBDel : storage::lang::BJDelSel);
    if (type == 1) {
        const bool many = store.totalCount() > kNodesForOneReset;
        if (many)
            store.beginUpdate();
        store.selectAll(true);
        if (many)
            store.endUpdate();
    }
    else
        tree->deselectHiddenNodes(); // the user deletes what the user sees
    if (store.selectedCount() == 0)
        return nothingToDelete();

    QStringList titles;
    QStringList keys;
    CollectSelection(tree, titles, keys);
    const bool fromBin = tree == TreeHuiShouZhan();
    if (fromBin)
        AddNotesBelowBinNotes(titles, keys); // they leave their library with the hidden node above them
    if (keys.isEmpty()) {
        if (type == 1)
            store.clearSelection();
        return false;
    }
    const bool notesTree = tree == TreeBJ();
    const std::optional<QString> library =
        notesTree ? std::optional<QString>(LibraryCommands::openLibraryTitle()) : std::nullopt;
    if (!storage::AskYesNo(DeletionQuestion(question, library, titles, keys.size()))) {
        if (type == 1)
            store.clearSelection();
        return false;
    }
    storage::BusyCursor busy;
    Painting painting;
    const QStringList sorted = SortedSelectionKeys(keys);
    if (fromBin) {
        deleteBinNotes(sorted, store, painting);
    } else {
        DoomedNotes doomed;
        for (const QString& key : sorted)
            doomed.add(field(key, 1), field(key, 2));
        CommandFiles files;
        files.allOrNone([&] { doomed.writeChecks(files, painting); });
        if (saveAfter) {
            // The library's file and catalogue no longer name the notes only once their checks are
            // durable; when that save fails, the tree and the files are put back and the checks go (they stay
            // while a file is not back).
            TreeSnapshot before(store);
            // Notes below the selection that lay in the bin lose their entries there, once the library's
            // files no longer name them (a run killed in between leaves the checks, by which the next start
            // drops the entries).
            VirtualTree* bin = type == 2 && notesTree ? TreeHuiShouZhan() : nullptr;
            const std::vector<TreeNode*> entries = bin ? BinEntriesOf(bin->store(), sorted) : std::vector<TreeNode*>();
            std::optional<TreeSnapshot> binBefore;
            if (!entries.empty())
                binBefore.emplace(bin->store());
            painting.paint();
            removeSelectedNodes(store);
            painting.paint();
            try {
                files.allOrNone([&] {
                    keepAndSave(saveAfter, files);
                    if (!entries.empty()) {
                        files.keep(storage::mainPaths().recycleBinFile);
                        DropBinEntries(bin->store(), entries);
                        FixedTrees::SaveRecycleBin();
                    }
                });
            } catch (...) {
                before.restore();
                if (binBefore)
                    binBefore->restore();
                throw;
            }
        } else {
            removeSelectedNodes(store);
        }
        doomed.settle(painting);
    }
    if (!editor::programClosing())
        search::StartMThread();
    return true;
}

void NoteDeletion::BJdelExecute(QObject*)
{
    deleteNotes(2, TreeBJ(), [](CommandFiles&) { storage::SaveLibraryTree(0, openLibraryId()); });
}

} // namespace trees
