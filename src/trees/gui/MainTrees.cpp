/*
 * Looks up the main window's trees, library menu, tab bars and image list by objectName through
 * storage::mainComponent, and reads the open library from the hint of KuOP. Each accessor gives
 * null, an empty list, an empty string or a caller's fallback when the component or value is
 * absent, so callers check before use. openLibraryId and openLibraryMenuIndex split the same
 * descriptor with storage::recordSeparator().
 */
#include "trees/gui/MainTrees.h"

#include "platform/core/Component.h"
#include "platform/tree/VirtualTree.h"
#include "storage/MainForm.h"
#include "storage/RecordField.h"
#include "storage/gui/TabIndex.h"
#include "trees/NodeRecord.h"

#include <QAction>
#include <QMenu>
#include <QMetaObject>
#include <QTabBar>

namespace trees {

platform::VirtualTree* TreeBJ() { return storage::mainComponent<platform::VirtualTree>("TreeBJ"); }
platform::VirtualTree* TreeBQ() { return storage::mainComponent<platform::VirtualTree>("TreeBQ"); }
platform::VirtualTree* TreeShouCang() { return storage::mainComponent<platform::VirtualTree>("TreeShouCang"); }
platform::VirtualTree* TreeHuiShouZhan() { return storage::mainComponent<platform::VirtualTree>("TreeHuiShouZhan"); }
platform::VirtualTree* TreeSS() { return storage::mainComponent<platform::VirtualTree>("TreeSS"); }

QString openLibraryDescriptor() { return platform::hint(storage::mainComponent<QObject>("KuOP")); }

QString openLibraryId()
{
    return storage::RecordField(storage::recordSeparator(), openLibraryDescriptor(), 2, QStringLiteral("NULL"));
}

int openLibraryMenuIndex()
{
    bool ok = false;
    // A field that does not parse as an integer gives -1 rather than toInt's 0, so 0 stays a real
    // menu index.
    const int index =
        storage::RecordField(storage::recordSeparator(), openLibraryDescriptor(), 1, QStringLiteral("NULL")).toInt(&ok);
    return ok ? index : -1;
}

QMenu* libraryMenu() { return storage::mainComponent<QMenu>("PopupMenuKu"); }

QList<QAction*> libraryMenuItems()
{
    QMenu* menu = libraryMenu();
    return menu ? menu->actions() : QList<QAction*>();
}

QList<QIcon> mainImages()
{
    QList<QIcon> icons;
    // Without an invokable "icons" method on the list, invokeMethod fails and the empty list is
    // returned.
    if (QObject* list = storage::mainComponent<QObject>("ImageList1"))
        QMetaObject::invokeMethod(list, "icons", Qt::DirectConnection, Q_RETURN_ARG(QList<QIcon>, icons));
    return icons;
}

int componentImageIndex(const char* name, int fallback)
{
    const QObject* c = storage::mainComponent<QObject>(name);
    const QVariant v = c ? c->property("ImageIndex") : QVariant();
    bool ok = false;
    const int index = v.toInt(&ok);
    // An absent component or property gives an invalid QVariant, and a non-numeric value fails
    // toInt; both give fallback. For example, ImageIndex 5 gives 5, and no property gives
    // fallback.
    return v.isValid() && ok ? index : fallback;
}

QString nodeCaption(const platform::TreeNode* node)
{
    const NoteNodeData* r = findRecord(node);
    return r ? r->Cap : QString();
}

void showLeftPage(int index) { storage::selectTabFiring(storage::mainComponent<QTabBar>("TabSetTL"), index); }

} // namespace trees
