#pragma once
// The two read-only switches: WBOlRed (F5) makes every note read-only, WB_OlRedO1 the active note.
// Both live in section "EditIS" of the settings file. A note window is in design mode exactly while
// both are off. Handlers of the main window.
#include <QString>

namespace editor {

class ReadOnlySwitches {
public:
    // Toggles the global switch, sets every note window's design mode, writes "ALLRed" ("-1"/"0") and
    // shows SpeedButtonOlRed.
    static void WBOlRedExecute();
    // Toggles the active note's switch (nothing at all without an active note window), sets its design
    // mode and its key in "EditIS" ("0" while read-only, deleted when editable) and shows SpeedButtonOlRedO1.
    static void WB_OlRedO1Execute();

    // The global switch as the main window starts with it: "ALLRed" read as a boolean, default off; sets
    // WBOlRed and shows SpeedButtonOlRed.
    static void restoreGlobalSwitch();
    // Whether a note may be edited by its own switch: the key named by its id, default "1", read as a
    // boolean text (a zero number or "false" mean read-only; any other text means editable).
    static bool noteEditableSetting(const QString& noteId);
    // Design mode as the two switches give it for a note window's IsEditable.
    static bool designModeFor(bool isEditable);
};

} // namespace editor
