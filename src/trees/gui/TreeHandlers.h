#pragma once
// The one entry through which the main window gets the note trees' handlers: finds its components by
// objectName and binds the five trees' events and options, the library, note, tag, favourite, icon,
// import, recycle-bin and deletion commands, and the library catalogue's deletion of a library's notes.
//
// The main window itself declares the methods that are invoked on it by name:
//   Q_INVOKABLE void KuCK(QObject* item)   -> trees::KuCK(item)      (library menu items, AddMenuItem 'k')
//   Q_INVOKABLE void RebuildWindowTabs()   (called after a note window opened)
// It loads the fixed trees (trees::LoadFixedTrees, FixedTrees.h) at the end of its construction and runs
// trees::KuUpClick (LibraryCommands.h) from FormCreate.
class QMainWindow;

namespace trees {

void installTreeHandlers(QMainWindow* main);

} // namespace trees
