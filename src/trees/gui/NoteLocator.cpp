/*
 * Finds a note's node in a tree by its note id and, when asked, reveals it and opens its window;
 * it also applies changes to a note's already open window. LocateNote may first switch the open
 * library through the library menu. For a note lying in the recycle bin it reveals the bin's entry
 * rather than the hidden library node. NoteWindowOp looks the window up among the open note
 * windows and then discards it, changes its image or changes its kind.
 */
#include "trees/gui/NoteLocator.h"

#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "platform/core/Component.h"
#include "platform/core/Text.h"
#include "platform/tree/VirtualTree.h"
#include "storage/MainForm.h"
#include "storage/RecordField.h"
#include "trees/NodeIcon.h"
#include "trees/NodeRecord.h"
#include "trees/NoteIds.h"
#include "trees/gui/LibraryCommands.h"
#include "trees/gui/MainTrees.h"
#include "trees/gui/NoteOpener.h"

#include <QAction>
#include <QWidget>

namespace trees {

using platform::TreeNode;
using platform::VirtualTree;

namespace {

// Clicks the last library item of the menu whose descriptor names the library.
void switchToLibrary(const QString& libraryId)
{
    const QList<QAction*> items = libraryMenuItems();
    // With no item at or past kFirstLibraryItem there is nothing to search, and the library stays
    // as it is.
    if (items.size() <= kFirstLibraryItem)
        return;
    // The walk runs from the end down, so when several items name the same library, the last of
    // them is clicked.
    for (qsizetype i = items.size() - 1; i >= kFirstLibraryItem; --i) {
        // The library id is field 2 of the item's hint. An item with no such field reads as "NULL"
        // and matches no real id.
        const QString id = storage::RecordField(storage::recordSeparator(), platform::hint(items[i]), 2,
                                                QStringLiteral("NULL"));
        if (id == libraryId) {
            LibraryCommands::clickLibraryItem(items[i]);
            return;
        }
    }
}

void repaintWindowTabs()
{
    if (auto* tabs = storage::mainComponent<QWidget>("TabSet1"))
        tabs->update();
}

} // namespace

TreeNode* NoteLocator::LocateNote(int open, const QString& libraryId, VirtualTree* tree, int match,
                                  const QString& noteId)
{
    if (!libraryId.isEmpty() && libraryId != openLibraryId())
        switchToLibrary(libraryId);
    if (!tree)
        return nullptr;

    platform::NodeStore& store = tree->store();
    TreeNode* found = nullptr;
    if (match == 1) {
        for (TreeNode* n = store.firstNode(); n; n = store.next(n)) {
            const NoteNodeData* r = findRecord(n);
            if (r && noteIdOf(r->ID) == noteId) {
                found = n;
                break;
            }
        }
    }
    // A plain lookup, or a miss, returns here without changing focus, selection or the shown page.
    if (!found || open != 1)
        return found;

    VirtualTree* bin = TreeHuiShouZhan();
    const int lx = findRecord(found)->LX;
    // A node with LX 100 is hidden in its library's tree, so the bin's entry for the same note id
    // is revealed instead. The caller still gets the library's node.
    if (lx == 100 && tree != bin) {
        LocateNote(1, QString(), bin, 1, noteId);
        return found;
    }
    if (lx == 100) {
        showLeftPage(LeftPage::RecycleBin);
        tree->setFocus();
    } else if (lx == 1) {
        showLeftPage(LeftPage::Notes);
        if (VirtualTree* notes = TreeBJ())
            notes->setFocus();
    }
    // Clearing the selection first leaves the found node as the only selected one, and scrolling
    // before selecting brings it into view.
    store.clearSelection();
    store.setFocusedNode(found, true);
    tree->scrollIntoView(found);
    store.setSelected(found, true);
    OpenNoteWindow(tree, found);
    return found;
}

bool NoteLocator::NoteWindowOp(int operation, const QString& noteId, const QString& value)
{
    TTXT1* window = nullptr;
    for (TTXT1* w : editor::noteWindows()) {
        if (w->ID == noteId) {
            window = w;
            break;
        }
    }
    if (!window)
        return false;
    switch (operation) {
    case 1:
        editor::discardNoteWindow(window);
        break;
    case 2:
        // A value that is not a number gives 0, and the icon then falls back to kPlainNoteImage.
        window->ImgIn = platform::strToIntDef(value, 0);
        repaintWindowTabs();
        window->setWindowIcon(mainImages().value(chosenImageOr(window->ImgIn, kPlainNoteImage)));
        break;
    case 3:
        window->LX = platform::strToIntDef(value, 1);
        repaintWindowTabs();
        break;
    default:
        break;
    }
    // True once the window was found, even for an operation number that matches no case.
    return true;
}

} // namespace trees
