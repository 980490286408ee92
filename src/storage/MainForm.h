#pragma once
// The note-book's main window as every helper reaches it (the program's global main-window reference),
// and its components found by name. Set by the main window before its constructor body runs.
// Kept as a QObject here so that the storage layer needs no widget library.
#include <QObject>

namespace storage {

QObject* ZI2020Main();
void setZI2020Main(QObject* window);

// A component of the main window by its objectName; nullptr when there is no main window or no such component.
template <class T>
T* mainComponent(const char* name)
{
    QObject* w = ZI2020Main();
    return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

} // namespace storage
