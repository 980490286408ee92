#pragma once
// Commands on the active note's page as a whole: pictures and smileys, filtering out all formatting,
// the find box, the print preview and the template menu button. Handlers of the main window.
namespace editor {

class NotePageCommands {
public:
    // Picture mode (WBInsImgX's Tag 0): a picture from the desktop folder in a new paragraph "PIC<n>".
    // Smiley mode (Tag 1): a picture from "QYSystem/Smiley/" in place of the selection. The Tag goes back
    // to 0 in every case.
    static void WBInsImgExecute();
    static void WBInsImgXExecute();
    // Rebuilds the page from its text alone in the current page scheme (a fresh browser, no undo history);
    // the note keeps its old page when the new one could not be made.
    static void WB_NotGeShiExecute();
    // Opens the note's find box, filled with the selected text.
    static void WB_FINDExecute();
    static void WB_DYYuLanExecute();
    // Pops up the template menu PopupMenuXuanCai under the button.
    static void SpeedButtonTxtPulXClick();
};

} // namespace editor
