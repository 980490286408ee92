/*
 * Resolves the active note window, optionally behind the editability check, and runs a numbered
 * browser command there, setting the modified flag when asked.
 */
#include "editor/ActiveNoteCommand.h"

#include "editor/EditGuards.h"
#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "editor/document/BrowserDocument.h"

namespace editor {

TTXT1* commandTarget(bool guard)
{
    if (guard && !NoteIsEditable())
        return nullptr;
    return activeNoteWindow();
}

bool sendEditCommand(int number, bool guard, bool marksModified, const QString& argument)
{
    TTXT1* window = commandTarget(guard);
    if (!window)
        return false;
    ExecEditCommand(window->Browser, number, argument);
    // Set only after the command is sent, never when refused.
    if (marksModified)
        window->IsModified = true;
    return true;
}

} // namespace editor
