#pragma once
// Appends a radio item (group 0 of its menu) for a colour scheme, a template or a library.
#include <QChar>
#include <QString>

class QAction;
class QMenu;

namespace storage {

// The item is owned by the menu, checkable and exclusive among the menu's radio items, marked as a menu
// item for ApplyLanguage, with the caption and the hint. The kind binds its click to a method of the main
// window (storage::ZI2020Main()), invoked by name with the item as sender:
//   'J' -> JMFN1Click(QObject*) (hint unchanged: the scheme file)
//   'X' -> XCFN1Click(QObject*) (hint unchanged: the template file)
//   'k' -> KuCK(QObject*), hint = LibraryDescriptor: "<index of the item>" + recordSeparator() + hint
// Any other kind binds nothing. A click on a 'J' or 'X' item leaves it unmarked (no code marks those). The main window declares these as slots or Q_INVOKABLE methods.
QAction* AddMenuItem(QChar kind, QMenu* menu, const QString& caption, const QString& hint);

} // namespace storage
