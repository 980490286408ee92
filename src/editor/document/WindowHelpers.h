#pragma once
// Small window helpers of the editing commands, shared with the shell and the note trees. GUI thread only.
class QObject;
class QWidget;

namespace editor {

// Stops (true) or resumes (false) the painting of the main window (storage::ZI2020Main()). Resuming
// repaints the window and all its children. Not counted: one false resumes after any number of true.
void FreezeMainRedraw(bool freeze);

// Freezes the main window's painting for its lifetime. A guard made while the window was already frozen
// leaves it frozen when it ends, so nested guards thaw only at the outermost one.
class MainRedrawFreeze {
public:
    MainRedrawFreeze();
    ~MainRedrawFreeze();
    MainRedrawFreeze(const MainRedrawFreeze&) = delete;
    MainRedrawFreeze& operator=(const MainRedrawFreeze&) = delete;

private:
    bool m_thaw = false;
};

// For n below 1 nothing; otherwise 5 * n times: handle the pending events, then sleep 2 ms.
// Re-entrant: other handlers may run inside.
void WaitPumpingMessages(int n);

// Shows a tool button latched down (it stays down when clicked; group index = its Tag) or up (a plain
// button again). Anything but a QToolButton, or nullptr, is left alone. The button's dynamic properties
// "GroupIndex" and "AllowAllUp" record the state.
void SetToggleButton(QObject* control, bool down);

// Whether another visible, not stay-on-top window lies over the window (touching edges count). For a
// child widget its later (higher) visible siblings are asked, then its parent's, up to its window; for a
// window the program's other windows are asked. When another program has the focus the window counts
// as covered.
bool WindowIsCovered(QWidget* window);

// Kinds of EditCommandForFocus.
namespace FocusCommand {
constexpr int SelectAll = 1;
constexpr int Delete = 2;
constexpr int Paste = 3;
constexpr int Cut = 4;
constexpr int Copy = 5;
constexpr int Undo = 6;
}

// Lets the clipboard and editing commands act on the focused control. True when the focus is in a note
// browser's document view (not in a window of its own, such as its find box): the caller then sends its
// browser command (nothing is sent to the browser here). In a tree
// nothing is sent, except that select-all selects every node of the notes tree TreeBJ and focuses it.
// Any other focused control gets the command itself (select all, the Delete key, paste, cut, copy, undo).
// False when no widget has the focus.
bool EditCommandForFocus(int kind);

} // namespace editor
