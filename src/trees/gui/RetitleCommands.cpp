#include "trees/gui/RetitleCommands.h"

#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "editor/document/BrowserDocument.h"
#include "platform/core/Component.h"
#include "platform/tree/VirtualTree.h"
#include "storage/MainForm.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"
#include "storage/gui/Dialogs.h"
#include "storage/gui/SaveLibraryTree.h"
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

} // namespace

void RetitleCommands::TreeBJNewText(VirtualTree* tree, TreeNode* node, int column, const QString& text)
{
    if (!tree || !node || column > 0)
        return;
    NoteNodeData& r = nodeRecord(node);
    const bool loading = tree->store().isLoading();
    const QString title = loading ? text : TitleText(text); // a load takes the saved title as it is
    if (r.Cap == title)
        return;
    r.Cap = title;
    tree->store().notifyChanged(node);
    if (loading)
        return; // a load never saves and touches no window
    const QString name = tree->objectName();
    if (name == u"TreeBJ") {
        for (TTXT1* w : editor::noteWindows()) {
            if (w->ID == r.ID) {
                retitleWindow(w, title);
                break;
            }
        }
        storage::SaveLibraryTree(0, openLibraryId());
    } else if (name == u"TreeBQ") {
        FixedTrees::SaveTagTree();
    } else if (name == u"TreeShouCang") {
        FixedTrees::SaveFavourites();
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
        if (!fromSelection)
            return;
        title = proposal;
    }
    const QString noteId = window->ID;
    TreeNode* node = LocateNote(1, libraryIdOf(window->XID), TreeBJ(), 1, noteId);
    if (!node || !window)
        return;
    nodeRecord(node).Cap = title;
    if (VirtualTree* notes = TreeBJ())
        notes->store().notifyChanged(node);
    retitleWindow(window, title);
    storage::SaveLibraryTree(0, openLibraryId());
    if (window->LX == 100) {
        VirtualTree* bin = TreeHuiShouZhan();
        if (TreeNode* entry = LocateNote(1, QString(), bin, 1, noteId)) {
            nodeRecord(entry).Cap = title;
            bin->store().notifyChanged(entry);
            FixedTrees::SaveRecycleBin();
        }
    }
}

void RetitleCommands::BJgoLisExecute(QObject*)
{
    if (TTXT1* window = editor::activeNoteWindow())
        LocateNote(1, libraryIdOf(window->XID), TreeBJ(), 1, window->ID);
}

} // namespace trees
