/*
 * Appends checkable radio items to a menu and sends their clicks to main-window methods that are
 * looked up by name when the click happens. Each menu gets one exclusive action group, found again
 * by its object name on later calls, so all items added to the same menu exclude one another.
 */
#include "storage/gui/AddMenuItem.h"

#include "platform/core/Component.h"
#include "storage/MainForm.h"
#include "storage/RecordField.h"
#include "storage/gui/ApplyLanguage.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>

namespace storage {

namespace {

const QString kRadioGroupName = QStringLiteral("RadioGroup0");

// Only direct children are searched, so a group belonging to a submenu is not reused.
QActionGroup* radioGroup(QMenu* menu)
{
    if (auto* group = menu->findChild<QActionGroup*>(kRadioGroupName, Qt::FindDirectChildrenOnly))
        return group;
    auto* group = new QActionGroup(menu);
    group->setObjectName(kRadioGroupName);
    group->setExclusive(true);
    return group;
}

const char* handlerFor(QChar kind)
{
    switch (kind.unicode()) {
    case 'J': return "JMFN1Click";
    case 'X': return "XCFN1Click";
    case 'k': return "KuCK";
    default: return nullptr;
    }
}

} // namespace

QAction* AddMenuItem(QChar kind, QMenu* menu, const QString& caption, const QString& hint)
{
    if (!menu)
        return nullptr;
    auto* item = new QAction(caption, menu);
    markMenuItem(item);
    item->setCheckable(true);
    item->setActionGroup(radioGroup(menu));
    menu->addAction(item);

    // The index is taken after addAction, so it counts every action already in the menu,
    // separators included: the third action gives "2".
    if (kind == u'k')
        platform::setHint(item, QString::number(menu->actions().indexOf(item)) + recordSeparator() + hint);
    else
        platform::setHint(item, hint);

    // A click sets no mark: scheme and template items are never marked, a library item is marked by the
    // library switch itself. (Qt checks a checkable item when it is triggered.)
    if (kind == u'J' || kind == u'X')
        QObject::connect(item, &QAction::triggered, item, [item] { item->setChecked(false); });

    if (const char* method = handlerFor(kind)) {
        QPointer<QAction> sender(item);
        QObject::connect(item, &QAction::triggered, item, [sender, method] {
            // The main window is looked up on each click, so a missing window only makes the click
            // do nothing.
            QObject* window = ZI2020Main();
            if (!window || !sender)
                return;
            // A direct invoke runs the handler inside the click; false means there is no method of
            // that name taking a QObject*.
            if (!QMetaObject::invokeMethod(window, method, Qt::DirectConnection, Q_ARG(QObject*, sender.data())))
                qWarning("The main window has no handler %s(QObject*).", method);
        });
    }
    return item;
}

} // namespace storage
