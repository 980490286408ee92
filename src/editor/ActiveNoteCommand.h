#pragma once
// The common course of an editing command: the editability guard where the command has one, the active
// child window that must be a note window, the numbered browser command, the modified mark.
#include <QString>

class TTXT1;

namespace editor {

// The active note window, or nullptr when there is none or (with guard) NoteIsEditable is false.
TTXT1* commandTarget(bool guard);

// Runs the numbered command on the active note; marks it modified when asked. False when refused.
bool sendEditCommand(int number, bool guard, bool marksModified, const QString& argument = {});

} // namespace editor
