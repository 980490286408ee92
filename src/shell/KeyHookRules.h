#pragma once
// The decision table of the message hook for a key pressed in a note's browser, by virtual-key code
// and the state of Ctrl and Shift. Running the decision is the hook's job.
#include <Qt>

namespace shell {

enum class KeyDecision {
    PassUnmarked,  // navigation keys: the note is not marked, the key goes on
    MarkAndPass,   // any other key with Ctrl up: mark an editable note, the key goes on
    LineBreak,     // Enter, with or without Ctrl
    Delete,
    NoteMenu,      // the Windows keys and the Applications key
    SetAll, Bold, Copy, Centre, Find, Italic, AlignLeft, AlignRight, Underline, Paste, Cut, Undo, Redo,
    Swallow,       // any other key with Ctrl held: handled, nothing runs
};

KeyDecision decideKey(int virtualKey, bool ctrl, bool shift);

// Whether the hook marks the message handled for that decision.
bool isHandled(KeyDecision decision);

// Virtual-key codes of the keys the table names.
namespace vk {
inline constexpr int Tab = 9, Enter = 13, Shift = 16, Control = 17, Alt = 18, Pause = 19, CapsLock = 20,
                     Escape = 27, PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38,
                     Right = 39, Down = 40, Insert = 45, Delete = 46, LeftWin = 91, RightWin = 92, Apps = 93,
                     F1 = 112, F10 = 121, NumLock = 144, ProcessKey = 229, Other = 255;
}

// The virtual-key code of a Qt key (letters and digits as their upper-case character, F1..F24, the
// keys of the table); keys without their own code give vk::Other, which falls to the "any other key" rows.
int virtualKeyFromQt(int qtKey, bool rightSide = false);

// Keys that the system reports as system keys (Alt held without Ctrl, or F10): the hook leaves them alone.
bool isSystemKey(int qtKey, Qt::KeyboardModifiers modifiers);

} // namespace shell
