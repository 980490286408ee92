/*
 * Maps a key and the state of Ctrl and Shift to one decision of the hook's table, turns Qt key
 * codes into the virtual-key codes that table uses, and picks out the system keys the hook must
 * leave alone. A caller first drops system keys with isSystemKey, then converts the Qt key with
 * virtualKeyFromQt, then asks decideKey for a decision. isHandled then says whether that decision
 * consumes the message or lets the key go on.
 */
#include "shell/KeyHookRules.h"

namespace shell {

KeyDecision decideKey(int key, bool ctrl, bool shift)
{
    // This switch runs before the modifiers are looked at, so these keys give the same decision
    // with or without Ctrl or Shift: Ctrl+Enter is still a line break and Ctrl+Left still passes
    // unmarked.
    switch (key) {
    case vk::Tab: case vk::Shift: case vk::Pause: case vk::CapsLock: case vk::Escape:
    case vk::PageUp: case vk::PageDown: case vk::End: case vk::Home:
    case vk::Left: case vk::Up: case vk::Right: case vk::Down:
        return KeyDecision::PassUnmarked;
    case vk::Enter:
        return KeyDecision::LineBreak;
    case vk::Delete:
        return KeyDecision::Delete;
    case vk::LeftWin: case vk::RightWin: case vk::Apps:
        return KeyDecision::NoteMenu;
    default:
        break;
    }
    if (!ctrl)
        return KeyDecision::MarkAndPass;
    // With both Ctrl and Shift held only Z has a command (Redo); Ctrl+Shift+B, for example, is
    // swallowed rather than falling through to Bold.
    if (shift)
        return key == 'Z' ? KeyDecision::Redo : KeyDecision::Swallow;
    switch (key) {
    case 'A': return KeyDecision::SetAll;
    case 'B': return KeyDecision::Bold;
    case 'C': return KeyDecision::Copy;
    case 'E': return KeyDecision::Centre;
    case 'F': return KeyDecision::Find;
    case 'I': return KeyDecision::Italic;
    case 'L': return KeyDecision::AlignLeft;
    case 'R': return KeyDecision::AlignRight;
    case 'U': return KeyDecision::Underline;
    case 'V': return KeyDecision::Paste;
    case 'X': return KeyDecision::Cut;
    case 'Z': return KeyDecision::Undo;
    default: return KeyDecision::Swallow;
    }
}

bool isHandled(KeyDecision decision)
{
    // Only the two decisions that let the key go on are unhandled; Swallow counts as handled, so
    // that key is consumed with nothing run.
    return decision != KeyDecision::PassUnmarked && decision != KeyDecision::MarkAndPass;
}

int virtualKeyFromQt(int qtKey, bool rightSide)
{
    // The offset from Key_A added to 'A' gives the upper-case character: Qt::Key_C gives 'A' + 2,
    // that is 'C'.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    // F3, for example, gives vk::F1 + 2.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return vk::F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Tab: case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Return: case Qt::Key_Enter: return vk::Enter;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Alt;
    case Qt::Key_Pause: return vk::Pause;
    case Qt::Key_CapsLock: return vk::CapsLock;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_PageUp: return vk::PageUp;
    case Qt::Key_PageDown: return vk::PageDown;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    // Qt reports a Windows key as Meta or Super_L on either side, so the caller's rightSide flag
    // picks the right-hand code.
    case Qt::Key_Meta: case Qt::Key_Super_L: return rightSide ? vk::RightWin : vk::LeftWin;
    case Qt::Key_Super_R: return vk::RightWin;
    case Qt::Key_Menu: return vk::Apps;
    case Qt::Key_NumLock: return vk::NumLock;
    default: return vk::Other;
    }
}

bool isSystemKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // F10 is a system key whatever the modifiers; otherwise Alt makes a key a system key only
    // while Ctrl is up, so Ctrl+Alt combinations still reach the table.
    if (qtKey == Qt::Key_F10)
        return true;
    return (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier);
}

} // namespace shell
