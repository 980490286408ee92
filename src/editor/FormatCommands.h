#pragma once
// Formatting commands of the active note: alignment, super- and subscript, bold, italic, underline,
// strike-through, indentation, redo, colours, font size and font, line breaks and page margins.
// Handlers of the main window's actions; each refuses silently when it may not act.
#include <functional>

class QObject;

namespace editor {

class FormatCommands {
public:
    static void WBTxtLExecute();
    static void WBTxtCExecute();
    static void WBTxtRExecute();
    static void WB_SUPERSCRIPTExecute();
    static void WB_SUBSCRIPTExecute();
    static void WB_BOLDExecute();
    static void WB_ITALICExecute();
    static void WB_UNDERLINEExecute();
    static void WB_STRIKEExecute();
    static void WB_INDENTExecute();
    static void WB_OUTENTExecute();
    static void WB_RedoExecute();
    static void WB_FONTColorExecute();
    static void WB_FONTBgColorExecute();
    static void WB_DelGeShExecute();
    static void WB_FONTBigExecute();
    static void WB_FONTSamllExecute();
    static void WB_FONTExecute();
    // Enter typed in a note (Tag of WB_LinDuan 1): line break, Ctrl+Enter a new paragraph; the button
    // (Tag 0) the other way round. The Tag goes back to 0.
    static void WB_LinDuanExecute();
    // The margin items HtmBai10..HtmBai40 and HtmBai00 of the note menu.
    static void HtmBaiClick(QObject* item);

    // Whether Ctrl is held right now; replaceable for tests.
    static std::function<bool()>& ctrlKeyHeld();
};

} // namespace editor
