/*
 * Makes a new note: storage::beginNote, buildPage and encodeNote prepare it, its check is written,
 * then the node is added and the library saved. Only after that is the check settled and the note
 * selected and opened. BJ_NewGengExecute reuses BJnewExecute by holding BJ_NewGeng's Tag at 1 for
 * one call. SpeedButtonNewBJMouseUp pops up the new-note menu below the button.
 */
#include "trees/gui/NewNoteCommands.h"

#include "platform/core/Component.h"
#include "platform/tree/VirtualTree.h"
#include "storage/MainForm.h"
#include "storage/StorageError.h"
#include "storage/gui/CreateNote.h"
#include "storage/gui/SaveLibraryTree.h"
#include "trees/NoteChecks.h"
#include "trees/TitleText.h"
#include "trees/gui/MainTrees.h"
#include "trees/gui/NoteOpener.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace trees {

void NewNoteCommands::BJnewExecute(QObject*)
{
    if (openLibraryDescriptor().isEmpty())
        return;
    const int placement = platform::tag(storage::mainComponent<QObject>("BJ_NewGeng"));
    if (placement != 0 && placement != 1)
        return;
    if (platform::VirtualTree* tree = TreeBJ())
        tree->deselectHiddenNodes(); // a new note never lands under a hidden one
    auto* action = storage::mainComponent<QAction>("BJnew");
    storage::NewNote note;
    note.title = TitleText(action ? action->text() : QString());
    // A refused start returns before any check, node or file exists.
    if (!storage::beginNote(note, nullptr))
        return;
    storage::buildPage(note);
    storage::encodeNote(note, storage::PageFrame{});
    // The note lives only once the library's files name it: a failed save, or a kill before it, leaves
    // neither its node nor its page.
    NoteChecks::write(note.libraryId, note.id);
    // Declared outside the try so that the catch can remove a node already added when the save
    // throws.
    platform::TreeNode* node = nullptr;
    try {
        node = storage::addNote(placement, note, nullptr);
        if (node)
            storage::SaveLibraryTree(0, openLibraryId());
    } catch (...) {
        if (node && TreeBJ())
            TreeBJ()->store().deleteNode(node);
        try {
            NoteChecks::settleByTree(note.libraryId, {note.id}, false); // a new note has no text yet
        } catch (const storage::StorageError&) {
            // The check stays: the next run's first merge pass settles it.
        }
        // Rethrown after the rollback, so the caller sees the error and no window opens.
        throw;
    }
    NoteChecks::settleByTree(note.libraryId, {note.id});
    platform::VirtualTree* tree = TreeBJ();
    // When addNote gives no node, the library was not saved and nothing is selected or opened.
    if (!node || !tree)
        return;
    // Clearing first leaves the new node as the only selected and focused one before its window
    // opens.
    tree->store().clearSelection();
    tree->store().setFocusedNode(node, true);
    tree->store().setSelected(node, true);
    OpenNoteWindow(tree, node);
}

void NewNoteCommands::BJ_NewGengExecute(QObject* sender)
{
    QObject* flag = storage::mainComponent<QObject>("BJ_NewGeng");
    // The destructor puts the Tag back to 0 even when BJnewExecute throws, so a later BJnew places
    // under the selection again.
    struct Reset {
        QObject* flag;
        ~Reset() { platform::setTag(flag, 0); }
    } reset{flag};
    platform::setTag(flag, 1);
    BJnewExecute(sender);
}

void NewNoteCommands::SpeedButtonNewBJMouseUp(QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint&)
{
    if (button != Qt::LeftButton)
        return;
    auto* main = qobject_cast<QWidget*>(storage::ZI2020Main());
    auto* title = storage::mainComponent<QWidget>("PanelTopT");
    auto* tool = storage::mainComponent<QWidget>("PanelTxtTool");
    auto* speedButton = storage::mainComponent<QWidget>("SpeedButtonNewBJ");
    auto* menu = storage::mainComponent<QMenu>("PopupMenuNewBJ");
    if (!main || !title || !tool || !speedButton || !menu)
        return;
    // x is the title panel's right edge less the tool panel's width, and y lies below the button.
    // For example, title 800 and tool 200 give x 600, and title height 30 with button y 4 and
    // height 24 gives y 58.
    const QPoint client(title->width() - tool->width(), title->height() + speedButton->y() + speedButton->height());
    menu->popup(main->mapToGlobal(client));
}

} // namespace trees
