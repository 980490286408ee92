/*
 * Wires the main window's components to their handlers by objectName when the window starts. A
 * lookup that finds nothing is skipped silently, so a form without a component just loses that
 * command. Every action, mouse release, edit and drop handler runs inside editor::runGuarded.
 * Trees are set up by name: trees that take loaded captions get editing and drag-and-drop, TreeSS
 * gets three columns and no header, and the others get tree lines and a mouse-up handler that
 * opens notes.
 */
#include "trees/gui/TreeHandlers.h"

#include "editor/HandlerGuard.h"
#include "editor/TabSetAccess.h"
#include "platform/desktop/MenuColumns.h"
#include "platform/tree/VirtualTree.h"
#include "storage/gui/LibraryCatalogue.h"
#include "trees/TreeFile.h"
#include "trees/gui/DragCommands.h"
#include "trees/gui/IconCommands.h"
#include "trees/gui/ImportCommands.h"
#include "trees/gui/LibraryCommands.h"
#include "trees/gui/MainTrees.h"
#include "trees/gui/NewNoteCommands.h"
#include "trees/gui/NoteDeletion.h"
#include "trees/gui/NoteOpener.h"
#include "trees/gui/RecycleBin.h"
#include "trees/gui/RetitleCommands.h"
#include "trees/gui/TagCommands.h"
#include "trees/gui/TreeEvents.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>

namespace trees {

using platform::VirtualTree;

namespace {

using Command = void (*)(QObject*);
using MouseUp = void (*)(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&);

template <class T>
T* component(QMainWindow* main, const char* name)
{
    // findChild searches all descendants by default, so a component nested anywhere under the main
    // window is found.
    return main->findChild<T*>(QString::fromLatin1(name));
}

void bindAction(QMainWindow* main, const char* name, Command handler)
{
    auto* action = component<QAction>(main, name);
    if (!action)
        return;
    // The action itself is the sender passed to the handler and the connection's context, so the
    // connection ends when the action is destroyed.
    QObject::connect(action, &QAction::triggered, action,
                     [action, handler] { editor::runGuarded([&] { handler(action); }); });
}

// A mouse release on a widget that has no release signal of its own.
class MouseUpFilter : public QObject {
public:
    // The filter is parented to the watched widget, so it is deleted with it.
    MouseUpFilter(QObject* parent, MouseUp handler)
        : QObject(parent)
        , m_handler(handler)
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* e = static_cast<QMouseEvent*>(event);
            const Qt::MouseButton button = e->button();
            const Qt::KeyboardModifiers shift = e->modifiers();
            const QPoint pos = e->position().toPoint();
            editor::runGuarded([&] { m_handler(watched, button, shift, pos); });
        }
        // Returning false lets the widget still receive the release, so its own click handling is
        // unchanged.
        return false;
    }

private:
    MouseUp m_handler;
};

void bindMouseUp(QMainWindow* main, const char* name, MouseUp handler)
{
    if (auto* w = component<QWidget>(main, name))
        w->installEventFilter(new MouseUpFilter(w, handler));
}

// Shows the menu at the mouse on a right click, unless the form already gave the widget a menu.
void bindContextMenu(QMainWindow* main, QWidget* widget, const char* menuName)
{
    auto* menu = component<QMenu>(main, menuName);
    // A widget whose policy is already custom, or which has no menu, is left as it is.
    if (!widget || !menu || widget->contextMenuPolicy() != Qt::DefaultContextMenu)
        return;
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QWidget::customContextMenuRequested, widget, [widget, menu](const QPoint& pos) {
        // For a scroll area the requested position is in viewport coordinates, so it is mapped
        // from the viewport; mapping from the frame would place the menu off by the frame and
        // header.
        auto* view = qobject_cast<QAbstractScrollArea*>(widget);
        menu->popup((view ? view->viewport() : widget)->mapToGlobal(pos));
    });
}

void bindTree(QMainWindow* main, const char* name, const char* menuName)
{
    auto* tree = component<VirtualTree>(main, name);
    if (!tree)
        return;
    const QString n = QString::fromLatin1(name);
    // Every tree gets multi-selection, full-row selection, right-click selection and the main
    // image list, whatever its kind.
    tree->setMultiSelect(true);
    tree->setFullRowSelect(true);
    tree->setRightClickSelect(true);
    tree->setImageList(mainImages());
    tree->onGetText = &TreeEvents::TreeBJGetText;
    tree->onGetImageIndex = &TreeEvents::TreeBJGetImageIndex;
    tree->onFreeNode = &TreeEvents::TreeBJFreeNode;

    // Only trees whose captions are loaded from their files can be renamed in place and reordered
    // by drag.
    if (takesLoadedCaptions(n)) {
        tree->setEditable(true);
        tree->setDragWithinTree(true);
        tree->onNewText = [](VirtualTree* t, platform::TreeNode* node, int column, const QString& text) {
            editor::runGuarded([&] { RetitleCommands::TreeBJNewText(t, node, column, text); });
        };
        tree->onDragAllowed = &DragCommands::TreeBJDragAllowed;
        tree->onDragOver = &DragCommands::TreeBJDragOver;
        tree->onDragDrop = [](VirtualTree* t, VirtualTree* source, platform::TreeNode* target, platform::DropMode mode) {
            editor::runGuarded([&] { DragCommands::TreeBJDragDrop(t, source, target, mode); });
        };
    }
    // TreeSS is the one tree without tree lines or the note-opening mouse-up; it is laid out as a
    // flat three-column list.
    if (n != u"TreeSS") {
        tree->setTreeLines(true);
        tree->onMouseUp = [](VirtualTree* t, Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pos) {
            editor::runGuarded([&] { NoteOpener::TreeBJMouseUp(t, button, shift, pos); });
        };
    } else {
        tree->setColumns({{QString(), 189}, {QString(), 22}, {QString(), 23}}, 0);
        tree->setHeaderShown(false);
        tree->setRootIsDecorated(false);
    }
    if (menuName)
        bindContextMenu(main, tree, menuName);
}

} // namespace

void installTreeHandlers(QMainWindow* main)
{
    if (!main)
        return;
    // TreeSS gets no popup menu.
    bindTree(main, "TreeBJ", "PopupMenuBJ");
    bindTree(main, "TreeBQ", "PopupMenuBQ");
    bindTree(main, "TreeShouCang", "PopupMenuShouCang");
    bindTree(main, "TreeHuiShouZhan", "PopupMenuHuiShouZhan");
    bindTree(main, "TreeSS", nullptr);

    // Libraries.
    bindAction(main, "KuNew", &LibraryCommands::KuNewExecute);
    bindAction(main, "KuUp", &LibraryCommands::KuUpClick);
    bindAction(main, "KuDel", &LibraryCommands::KuDelClick);
    bindAction(main, "KuChMM", &LibraryCommands::KuChMMClick);
    bindAction(main, "KuShowTool", &LibraryCommands::KuShowToolClick);
    if (auto* tabs = component<QTabBar>(main, "TabSetBiJiKU")) {
        auto click = [tabs] { editor::runGuarded([&] { LibraryCommands::TabSetBiJiKUClick(tabs); }); };
        // currentChanged fires only when the index moves to another tab.
        QObject::connect(tabs, &QTabBar::currentChanged, tabs, click);
        // A click on the selected tab changes nothing, and opens its library again all the same.
        QObject::connect(tabs, &QTabBar::tabBarClicked, tabs, [tabs, click](int index) {
            // An index of -1 is a click outside any tab and is ignored.
            if (index >= 0 && index == editor::tabIndex(tabs))
                click();
        });
        bindContextMenu(main, tabs, "PopupMenuKu");
    }
    // The speed button gets both a mouse-up handler and the library menu on right click.
    bindMouseUp(main, "SpeedButtonKu", &LibraryCommands::SpeedButtonKuMouseUp);
    bindContextMenu(main, component<QWidget>(main, "SpeedButtonKu"), "PopupMenuKu");
    // Lets the library catalogue delete a library's notes through NoteDeletion without depending
    // on this module.
    storage::setLibraryNotesDeletion(&NoteDeletion::DeleteLibraryNotes);

    // Notes.
    bindAction(main, "BJnew", &NewNoteCommands::BJnewExecute);
    bindAction(main, "BJ_NewGeng", &NewNoteCommands::BJ_NewGengExecute);
    bindMouseUp(main, "SpeedButtonNewBJ", &NewNoteCommands::SpeedButtonNewBJMouseUp);
    bindAction(main, "BJ_ChongMM", &RetitleCommands::BJ_ChongMMExecute);
    bindAction(main, "BJChgMM2DQ", &RetitleCommands::BJChgMM2DQExecute);
    bindAction(main, "BJgoLis", &RetitleCommands::BJgoLisExecute);
    // Every icon item is bound to the same handler, which receives the triggering action as its
    // sender.
    for (const IconCommands::IconItem& item : IconCommands::kIconItems)
        bindAction(main, item.name, &IconCommands::ICO1Click);
    if (auto* icons = component<QMenu>(main, "BJchgICO"))
        platform::breakMenuIntoColumns(*icons, IconCommands::kIconRows);
    bindAction(main, "BJDaoRu", &ImportCommands::BJDaoRuExecute);
    bindAction(main, "BJdel", &NoteDeletion::BJdelExecute);

    // Tags and favourites.
    bindAction(main, "BQInsBJ", &TagCommands::BQInsBJClick);
    bindAction(main, "SCIns", &TagCommands::SCInsExecute);
    bindAction(main, "BQnew", &TagCommands::BQnewExecute);
    bindAction(main, "BQdel", &TagCommands::BQdelClick);
    bindAction(main, "SCdel", &TagCommands::SCdelClick);
    bindAction(main, "BQchgmm", &TagCommands::BQchgmmClick);
    bindAction(main, "SCchgMM", &TagCommands::SCchgMMClick);

    // Recycle bin.
    bindAction(main, "BJdelRe", &RecycleBin::BJdelReClick);
    bindAction(main, "HuiFu1", &RecycleBin::HuiFu1Click);
    bindAction(main, "HuiDel", &RecycleBin::HuiDelClick);
}

} // namespace trees
