#pragma once
// The program's own dialogs behind the browser's numbered commands 41 (font), 42 (find) and 44 (print
// preview), and the note menu on a right click in a note.
#include <QPoint>

#include <functional>

class TTXT1;

namespace platform {
class NoteBrowser;
}

namespace editor {

// Connects the browser's dialog requests and its context-menu request for the note window.
void bindBrowserDialogs(platform::NoteBrowser* browser, TTXT1* window);

// The font dialog for the selection: applies the chosen family, size and colour to it.
void showSelectionFontDialog(platform::NoteBrowser* browser);

// A right click or the menu key in a note: by default the window comes forward and the main window's
// note menu PopupMenuTxt1 pops up at the point; the shell may install its own handler.
using NoteContextMenuHandler = std::function<void(TTXT1* window, const QPoint& globalPos)>;
void setNoteContextMenuHandler(NoteContextMenuHandler handler);

// The legacy font size (1 to 7) closest to a size in CSS pixels.
int legacyFontSize(int pixels);

} // namespace editor
