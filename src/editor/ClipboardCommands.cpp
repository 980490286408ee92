/*
 * Each command asks the focused control first and reaches the active note only after that; the
 * text-only variants strip the clipboard to plain text after copying or before pasting.
 */
#include "editor/ClipboardCommands.h"

#include "editor/ActiveNoteCommand.h"
#include "editor/EditGuards.h"
#include "editor/document/WindowHelpers.h"
#include "platform/browser/EditCommandTable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace editor {

namespace ec = platform::EditCommand;

namespace {

// The focused control first; the note only when the focus is in a note browser.
void focusedThenNote(int kind, int number, bool changesNote)
{
    // A false answer stops here, so the note receives nothing.
    if (!EditCommandForFocus(kind))
        return;
    // One flag serves twice: note-changing commands need an editable note and set its modified
    // mark, while Copy and SelectAll need neither.
    sendEditCommand(number, changesNote, changesNote);
}

void reduceClipboardToText()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard->text();
    // Clearing first drops every other format, so only the plain text goes back.
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace

void ClipboardCommands::WB_CopyExecute() { focusedThenNote(FocusCommand::Copy, ec::Copy, false); }
void ClipboardCommands::WB_CutExecute() { focusedThenNote(FocusCommand::Cut, ec::Cut, true); }
void ClipboardCommands::WB_PastExecute() { focusedThenNote(FocusCommand::Paste, ec::Paste, true); }
void ClipboardCommands::WB_DelExecute() { focusedThenNote(FocusCommand::Delete, ec::Delete, true); }
void ClipboardCommands::WB_SetAllExecute() { focusedThenNote(FocusCommand::SelectAll, ec::SelectAll, false); }
void ClipboardCommands::WB_UndoExecute() { focusedThenNote(FocusCommand::Undo, ec::Undo, true); }

void ClipboardCommands::WB_CopyTxtExecute()
{
    WB_CopyExecute();
    reduceClipboardToText();
}

void ClipboardCommands::WB_PastTxtExecute()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    reduceClipboardToText();
    WB_PastExecute();
}

} // namespace editor
