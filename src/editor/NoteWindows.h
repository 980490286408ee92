#pragma once
// The main window's child windows as the editing commands see them: the active note window, every child
// window with the most recently focused first, and the closing flag.
#include <QList>

class QMdiArea;
class QMdiSubWindow;
class TTXT1;

namespace editor {

// The main window's MDI area (storage::ZI2020Main()); nullptr without a main window or area.
QMdiArea* mainMdiArea();

// The active child window when it is a note window, else nullptr.
TTXT1* activeNoteWindow();

// Every child window, the most recently focused first; note windows are the TTXT1 among them.
QList<QMdiSubWindow*> childWindows();
QList<TTXT1*> noteWindows();

// Destroys a note window without its close path (its note was deleted or moved to the bin). When it was
// the active window and maximised, the window that becomes active is maximised, as after a close.
void discardNoteWindow(TTXT1* window);

// A note window being opened, from its creation until its page is loaded: its browser's calls wait in
// nested event loops meanwhile, and a close that came in then would meet a window half made. Requests to
// close from outside the program wait while one is held.
class NoteWindowOpening {
public:
    NoteWindowOpening();
    ~NoteWindowOpening();
    NoteWindowOpening(const NoteWindowOpening&) = delete;
    NoteWindowOpening& operator=(const NoteWindowOpening&) = delete;
};
bool noteWindowOpening();

// The closing flag: the Tag of the main window's action EXEClose is 100 from the close query on.
constexpr int kClosingTag = 100;
bool programClosing();
void setProgramClosing(bool closing);

} // namespace editor
