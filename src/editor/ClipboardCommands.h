#pragma once
// Clipboard and editing commands of the active note. Each first hands its command to the focused control
// (EditCommandForFocus): edit boxes and combo boxes keep their own Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+A, Ctrl+Z
// and Delete; only with the focus in a note's browser does the note get the command.
namespace editor {

class ClipboardCommands {
public:
    static void WB_CopyExecute();
    static void WB_CutExecute();
    static void WB_PastExecute();
    static void WB_DelExecute();
    static void WB_SetAllExecute();
    static void WB_UndoExecute();
    // Copy, then the clipboard keeps the copied text as plain text only.
    static void WB_CopyTxtExecute();
    // With text on the clipboard: reduce it to plain text, then paste.
    static void WB_PastTxtExecute();
};

} // namespace editor
