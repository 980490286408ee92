#include "trees/gui/NewNoteCommands.h"

#include "platform/core/Component.h"
#include "platform/tree/VirtualTree.h"
#include "storage/MainForm.h"
#include "storage/gui/CreateNote.h"
#include "storage/gui/SaveLibraryTree.h"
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
    platform::TreeNode* node =
        storage::CreateNote(placement, TitleText(action ? action->text() : QString()), QString());
    platform::VirtualTree* tree = TreeBJ();
    if (!node || !tree)
        return;
    storage::SaveLibraryTree(0, openLibraryId());
    tree->store().clearSelection();
    tree->store().setFocusedNode(node, true);
    tree->store().setSelected(node, true);
    OpenNoteWindow(tree, node);
}

void NewNoteCommands::BJ_NewGengExecute(QObject* sender)
{
    QObject* flag = storage::mainComponent<QObject>("BJ_NewGeng");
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
    const QPoint client(title->width() - tool->width(), title->height() + speedButton->y() + speedButton->height());
    menu->popup(main->mapToGlobal(client));
}

} // namespace trees
