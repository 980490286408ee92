#include "trees/gui/RetitleCommands.h"

#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "editor/document/BrowserDocument.h"
#include "platform/core/Component.h"
#include "platform/tree/VirtualTree.h"
#include "storage/CatalogueFile.h"
#include "storage/LibraryIndexLine.h"
#include "storage/MainForm.h"
#include "storage/MainPaths.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "storage/gui/Dialogs.h"
#include "storage/gui/SaveLibraryTree.h"
#include "trees/CommandFiles.h"
#include "trees/NodeRecord.h"
#include "trees/NoteIds.h"
#include "trees/TitleText.h"
#include "trees/gui/FixedTrees.h"
#include "trees/gui/MainTrees.h"
#include "trees/gui/NoteLocator.h"

#include <QPointer>
#include <QTabBar>

namespace trees {

using platform::TreeNode;
using platform::VirtualTree;

namespace {

// The window, its caption and its tab take the title.
void retitleWindow(TTXT1* window, const QString& title)
{
    window->Cap = title;
    window->setWindowTitle(title);
    auto* tabs = storage::mainComponent<QTabBar>("TabSet1");
    const int tab = platform::tag(window) - 1;
    if (tabs && tab >= 0 && tab < tabs->count())
        tabs->setTabText(tab, title);
}

// Whether the catalogue's slice of the library lists the note under this title; true when there is no
// catalogue or it cannot be read (nothing there that a save could put right).
bool sliceListsTitle(const QString& libraryId, const QString& noteId, const QString& title)
{
    try {
        const std::optional<storage::Catalogue> catalogue = storage::CatalogueFile::load(storage::mainPaths().catalogueFile);
        const int i = catalogue ? catalogue->find(libraryId) : -1;
        if (i < 0)
            return true;
        for (const QString& line : storage::LibraryIndexLine::splitSlice(catalogue->slice(i)))
            if (const auto parsed = storage::LibraryIndexLine::parse(line); parsed && parsed->noteId() == noteId)
                return parsed->title == title;
        return false;
    } catch (const storage::StorageError&) {
        return true;
    }
}

} // namespace

void RetitleCommands::TreeBJNewText(VirtualTree* tree, TreeNode* node, int column, const QString& text)
{
    if (!tree || !node || column > 0)
        return;
    NoteNodeData& r = nodeRecord(node);
    const bool loading = tree->store().isLoading();
    const QString title = loading ? text : TitleText(text); // a load takes the saved title as it is
    const QString name = tree->objectName();
    // The same title again saves only where the library's slice lacks it: a save that could not put the
    // tree file back left the title there alone, and the retry stores both.
    if (r.Cap == title && (loading || name != u"TreeBJ" || sliceListsTitle(openLibraryId(), r.ID, title)))
        return;
    const QString oldTitle = r.Cap;
    auto setTitle = [&](const QString& t) {
        r.Cap = t;
        tree->store().notifyChanged(node);
        if (loading || name != u"TreeBJ")
            return; // a load touches no window
        for (TTXT1* w : editor::noteWindows()) {
            if (w->ID == r.ID) {
                retitleWindow(w, t);
                break;
            }
        }
    };
    setTitle(title);
    if (loading)
        return; // a load never saves
    try {
        if (name == u"TreeBJ")
            storage::SaveLibraryTree(0, openLibraryId());
        else if (name == u"TreeBQ")
            FixedTrees::SaveTagTree();
        else if (name == u"TreeShouCang")
            FixedTrees::SaveFavourites();
    } catch (...) {
        setTitle(oldTitle); // the file keeps the old title, and so does the tree
        throw;
    }
}

void RetitleCommands::BJ_ChongMMExecute(QObject*)
{
    VirtualTree* tree = TreeBJ();
    if (!tree)
        return;
    tree->deselectHiddenNodes();
    if (TreeNode* first = tree->store().firstSelected())
        tree->editNode(first, 0);
}

void RetitleCommands::BJChgMM2DQExecute(QObject*)
{
    QPointer<TTXT1> window = editor::activeNoteWindow();
    if (!window)
        return;
    QString proposal =
        TitleText(editor::StripLineBreaks(editor::SelectionRangeOp(window->Browser, 1).value_or(QString())));
    const bool fromSelection = !proposal.isEmpty();
    if (!fromSelection)
        proposal = window->Cap;
    const QString answer = TitleText(
        editor::StripLineBreaks(storage::AskText(u's', storage::languageText(storage::lang::BJChMM), proposal)));
    if (answer == storage::kAskTextCancelled)
        return;
    QString title = answer;
    if (answer.isEmpty()) {
        // The title kept as it is still goes on where the library's slice lacks it: a retry of a retitle
        // whose save left the new title in the tree file alone.
        if (!fromSelection && sliceListsTitle(libraryIdOf(window->XID), window->ID, proposal))
            return;
        title = proposal;
    }
    const QString noteId = window->ID;
    TreeNode* node = LocateNote(1, libraryIdOf(window->XID), TreeBJ(), 1, noteId);
    if (!node || !window)
        return;
    VirtualTree* bin = TreeHuiShouZhan();
    TreeNode* entry = window->LX == 100 ? LocateNote(1, QString(), bin, 1, noteId) : nullptr;
    const QString oldTitle = nodeRecord(node).Cap;
    auto setTitle = [&](const QString& t) {
        nodeRecord(node).Cap = t;
        if (VirtualTree* notes = TreeBJ())
            notes->store().notifyChanged(node);
        if (entry) {
            nodeRecord(entry).Cap = t;
            bin->store().notifyChanged(entry);
        }
        if (window)
            retitleWindow(window, t);
    };
    // With a bin entry, the library's files and the bin's change together or not at all. Alone, the
    // library's save puts its own files back when it fails.
    CommandFiles files;
    if (entry) {
        files.keep(storage::libraryTreePath(openLibraryId()));
        files.keep(storage::mainPaths().catalogueFile);
        files.keep(storage::mainPaths().recycleBinFile);
    }
    setTitle(title);
    try {
        files.allOrNone([&] {
            storage::SaveLibraryTree(0, openLibraryId());
            if (entry)
                FixedTrees::SaveRecycleBin();
        });
    } catch (...) {
        setTitle(oldTitle);
        throw;
    }
}

void RetitleCommands::BJgoLisExecute(QObject*)
{
    if (TTXT1* window = editor::activeNoteWindow())
        LocateNote(1, libraryIdOf(window->XID), TreeBJ(), 1, window->ID);
}

} // namespace trees
