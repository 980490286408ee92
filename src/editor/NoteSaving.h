#pragma once
// Saving and closing notes: the save command of the active note, save-all (with its silent flag in the
// Tag of WB_SaveAll), and the main window's close query and close. Handlers of the main window.
#include <QString>

#include <functional>

class TTXT1;

namespace editor {

class NoteSaving {
public:
    // WB_SAVE (Ctrl+S): saves the active note when it is editable and modified, then confirms. A save that
    // stores nothing keeps the note modified and says why.
    static void WB_SAVEExecute();
    // WB_SaveAll: saves every modified note, the most recently focused first; at exit also writes
    // LastNoteKey ([SET] L1) for the first note window. Tag 0 shows the list, 1 is silent (then reset).
    // Notes that could not be saved stay modified and are reported (not when silent).
    static void WB_SaveAllExecute();

    // The main window's close query: sets the closing flag (EXEClose's Tag = 100); the close is allowed.
    static void FormCloseQuery();
    // The main window's close: silent save-all. When notes could not be saved the user may stay: the
    // result is then false, the closing flag is cleared again and the main window must not close.
    static bool FormClose();

    // Saves one note window through NoteContent; false (reason set) when nothing was stored.
    static bool saveNote(TTXT1* window, QString* reason);
    // Takes in the changes the note's page made whose report has not arrived yet (a drop just before the
    // close): the note is then modified. Asked before anything decides whether a note is to be saved.
    static void takeInPageChanges(TTXT1* window);

    // Starts a merge pass (search::StartMThread); replaceable for tests.
    static std::function<void()>& mergePassStarter();

private:
    // Save-all's walk; the failed notes as "[title] reason" lines.
    static QString saveAll();
};

} // namespace editor
