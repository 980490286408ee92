#pragma once
// Wires the note editor's handlers to the main window's components, found by objectName: the editing
// actions (WB_BOLD, WB_SAVE, WBOlRed, ...), their tool buttons where a button has no default action of
// its own, the note menu's items, the template button, the page set-up panel, and the page builder of
// new notes (storage::setNoteHtmlBuilder). Also restores the global read-only switch and fills the
// page scheme tabs when they are empty. Call once, after the main window's components exist.
//
// Not wired here, for the main window to call from its own events: NoteSaving::FormCloseQuery() and
// NoteSaving::FormClose() (close query and close), TTXT1::setNoteClosedIdleHandler().
class QMainWindow;

namespace editor {

void installEditorHandlers(QMainWindow* main);

} // namespace editor
