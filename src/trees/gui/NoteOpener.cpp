/*
 * Opens a tree node's note in a TTXT1 window, or activates the window already showing it. Before a
 * new window is made, unpinned windows over the WindowsMax limit are closed. A page that cannot be
 * loaded deletes the new window and raises a StorageError. The mouse-release handler opens a note
 * from the node under focus. For the tags and favourites trees it does this through the note's
 * node in TreeBJ.
 */
#include "trees/gui/NoteOpener.h"

#include "editor/NoteWindows.h"
#include "editor/ReadOnlySwitches.h"
#include "editor/TTXT1.h"
#include "editor/TabSetAccess.h"
#include "editor/document/BrowserDocument.h"
#include "editor/document/WindowHelpers.h"
#include "platform/core/Component.h"
#include "platform/tree/VirtualTree.h"
#include "storage/MainForm.h"
#include "storage/StorageError.h"
#include "storage/gui/BusyCursor.h"
#include "storage/gui/Dialogs.h"
#include "storage/gui/NoteContent.h"
#include "trees/NodeIcon.h"
#include "trees/NodeInfoText.h"
#include "trees/NodeRecord.h"
#include "trees/NoteIds.h"
#include "trees/TreeTexts.h"
#include "trees/gui/MainTrees.h"
#include "trees/gui/NoteLocator.h"

#include <QAction>
#include <QMdiArea>
#include <QMetaObject>
#include <QPointer>
#include <QTabBar>

namespace trees {

using platform::TreeNode;
using platform::VirtualTree;

namespace {

void activateNoteWindow(TTXT1* window)
{
    // A window's Tag holds its tab position counted from 1, so Tag 3 selects tab index 2.
    editor::setTabIndex(storage::mainComponent<QObject>("TabSet1"), platform::tag(window) - 1);
    if (QMdiArea* area = editor::mainMdiArea())
        area->setActiveSubWindow(window);
}

// Closes, through their close path, the unpinned windows beyond the limit; true when any was closed.
bool enforceWindowLimit()
{
    // The limit is the Tag of the WindowsMax component.
    const int limit = platform::tag(storage::mainComponent<QObject>("WindowsMax"));
    int counter = 0;
    bool closed = false;
    // Closing one window can destroy others, so the windows are held through QPointer and any that
    // are gone are skipped.
    QList<QPointer<TTXT1>> windows;
    for (TTXT1* w : editor::noteWindows())
        windows.append(w);
    for (const QPointer<TTXT1>& w : windows) {
        if (!w || w->pinned())
            continue;
        ++counter;
        // Only unpinned windows count, in the order noteWindows() gives. With limit 3 and four
        // unpinned windows, the third and fourth close, and the new window brings the count back
        // to 3. A limit of 0 closes every unpinned window.
        if (counter >= limit) {
            w->close();
            closed = true;
        }
    }
    return closed;
}

void rebuildWindowTabs()
{
    // The slot is called by name on the main window. A main window without it only logs a warning.
    if (QObject* main = storage::ZI2020Main())
        if (!QMetaObject::invokeMethod(main, "RebuildWindowTabs", Qt::DirectConnection))
            qWarning("The main window has no handler RebuildWindowTabs().");
}

bool actionChecked(const char* name)
{
    auto* action = storage::mainComponent<QAction>(name);
    return action && action->isChecked();
}

} // namespace

void NoteOpener::OpenNoteWindow(VirtualTree*, TreeNode* node)
{
    const NoteNodeData* found = findRecord(node);
    if (!found)
        return;
    // The record is copied before any window closes, so the new window is built from the values
    // read here.
    const NoteNodeData record = *found;

    for (TTXT1* w : editor::noteWindows()) {
        if (w->ID != record.ID)
            continue;
        if (w != editor::activeNoteWindow())
            activateNoteWindow(w);
        return;
    }

    const bool closedAny = enforceWindowLimit();
    {
        // The busy cursor, the redraw freeze and the opening guard end at the closing brace, on
        // the normal path and on a throw alike.
        storage::BusyCursor busy;
        editor::MainRedrawFreeze freeze;
        const editor::NoteWindowOpening opening;
        QPointer<TTXT1> window = new TTXT1(qobject_cast<QWidget*>(storage::ZI2020Main()));
        window->setNodeData(record);
        window->setWindowTitle(record.Cap);
        window->setWindowIcon(mainImages().value(noteWindowImage(record)));
        window->IsEditable = editor::ReadOnlySwitches::noteEditableSetting(record.ID);
        editor::SetDesignMode(window->Browser, !actionChecked("WBOlRed") && window->IsEditable);
        window->syncReadOnlyAction();
        window->bindFormActivate();
        window->showMaximized();
        try {
            storage::NoteContent(1, window->Browser, libraryIdOf(window->XID), window->ID);
        } catch (const std::exception& e) {
            // A page that cannot be read is never shown as an empty note that a save would write over.
            const QString message = QString::fromUtf8(e.what());
            delete window.data();
            throw storage::StorageError(treeMessage(TreeText::NoteNotLoaded, {message}));
        }
        // The page load can destroy the window, hence the check. Clearing IsModified keeps the
        // loaded page from counting as an unsaved edit.
        if (window)
            window->IsModified = false;
    }
    // The tabs are rebuilt here only when no window was closed for the limit.
    if (!closedAny)
        rebuildWindowTabs();
}

void NoteOpener::TreeBJMouseUp(VirtualTree* tree, Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint&)
{
    // Clicks are ignored while a title is being edited, and when the focused node has no note
    // record.
    if (!tree || tree->isEditing())
        return;
    tree->setFocus();
    TreeNode* node = tree->store().focusedNode();
    const NoteNodeData* r = findRecord(node);
    if (!r)
        return;
    if (button == Qt::MiddleButton) {
        storage::ShowInfo(NodeInfoText(*r));
        return;
    }
    if (button != Qt::LeftButton)
        return;
    const QString name = tree->objectName();
    // In the tags and favourites trees a node stands for a note kept in a library. Its note is
    // revealed and opened in TreeBJ, switching to its library when needed. The page of the tree
    // that was clicked is then shown again, with painting frozen so the switch between pages is
    // not seen.
    if (name != u"TreeBQ" && name != u"TreeShouCang") {
        OpenNoteWindow(tree, node);
        return;
    }
    editor::MainRedrawFreeze freeze;
    const QString libraryId = libraryIdOf(r->XID);
    const QString noteId = noteIdOf(r->ID);
    LocateNote(1, libraryId, TreeBJ(), 1, noteId);
    showLeftPage(name == u"TreeBQ" ? LeftPage::Tags : LeftPage::Favourites);
}

} // namespace trees
