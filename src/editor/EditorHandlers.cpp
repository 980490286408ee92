/*
 * Connects the editor's command handlers to main-window components found by objectName. Each
 * kBindings entry names an action, its tool button and a handler. bind wires the action's
 * triggered signal, and bindSecondary wires the button or menu item unless that would run the
 * handler a second time per click. Every handler runs through runGuarded, so an escaping exception
 * is shown instead of leaving the slot. installEditorHandlers also wires the margin items and the
 * template button, restores the global read-only switch, creates the page set-up panel and
 * registers the page builder.
 */
#include "editor/EditorHandlers.h"

#include "editor/ClipboardCommands.h"
#include "editor/FormatCommands.h"
#include "editor/HandlerGuard.h"
#include "editor/NotePageCommands.h"
#include "editor/NoteSaving.h"
#include "editor/PageSetupControls.h"
#include "editor/PageSetupPanel.h"
#include "editor/ReadOnlySwitches.h"
#include "editor/TQY_WebFindForm.h"
#include "storage/gui/CreateNote.h"

#include <QAbstractButton>
#include <QAction>
#include <QMainWindow>
#include <QToolButton>

namespace editor {

namespace {

struct Binding {
    const char* action;
    const char* button;   // its tool button, or nullptr
    void (*handler)();
    // Set only for the two read-only switches. For them, bind undoes Qt's automatic flip of
    // Checked before calling the handler, so the handler alone decides the final state.
    bool togglesItself;   // the handler flips the action's Checked itself
};

// A name that is not found in the window leaves that part of its entry unwired, with no error.
const Binding kBindings[] = {
    {"WBTxtL", "SpeedButtonTxtL", &FormatCommands::WBTxtLExecute, false},
    {"WBTxtC", "SpeedButtonTxtC", &FormatCommands::WBTxtCExecute, false},
    {"WBTxtR", "SpeedButtonTxtR", &FormatCommands::WBTxtRExecute, false},
    {"WB_SUPERSCRIPT", "SpeedButtonSUPERSCRIPT", &FormatCommands::WB_SUPERSCRIPTExecute, false},
    {"WB_SUBSCRIPT", "SpeedButtonSUBSCRIPT", &FormatCommands::WB_SUBSCRIPTExecute, false},
    {"WB_BOLD", "SpeedButtonBOLD", &FormatCommands::WB_BOLDExecute, false},
    {"WB_ITALIC", "SpeedButtonITALIC", &FormatCommands::WB_ITALICExecute, false},
    {"WB_UNDERLINE", "SpeedButtonUNDERLINE", &FormatCommands::WB_UNDERLINEExecute, false},
    {"WB_STRIKE", "SpeedButtonSTRIKE", &FormatCommands::WB_STRIKEExecute, false},
    {"WB_INDENT", "SpeedButtonINDENT", &FormatCommands::WB_INDENTExecute, false},
    {"WB_OUTENT", "SpeedButtonOUTENT", &FormatCommands::WB_OUTENTExecute, false},
    {"WB_Copy", "N11", &ClipboardCommands::WB_CopyExecute, false},
    {"WB_Cut", "N12", &ClipboardCommands::WB_CutExecute, false},
    {"WB_Past", "N16", &ClipboardCommands::WB_PastExecute, false},
    {"WB_Del", "N13", &ClipboardCommands::WB_DelExecute, false},
    {"WB_SetAll", "N14", &ClipboardCommands::WB_SetAllExecute, false},
    {"WB_Undo", "SpeedButtonUndo", &ClipboardCommands::WB_UndoExecute, false},
    {"WB_Redo", "SpeedButtonRedo", &FormatCommands::WB_RedoExecute, false},
    {"WB_FONTColor", "SpeedButtonFONTColor", &FormatCommands::WB_FONTColorExecute, false},
    {"WB_FONTBgColor", "SpeedButtonFONTBgColor", &FormatCommands::WB_FONTBgColorExecute, false},
    {"WB_DelGeSh", "SpeedButtonDelGeSh", &FormatCommands::WB_DelGeShExecute, false},
    {"WB_FONTBig", "SpeedButtonFONTBig", &FormatCommands::WB_FONTBigExecute, false},
    {"WB_FONTSamll", "SpeedButtonFONTSamll", &FormatCommands::WB_FONTSamllExecute, false},
    {"WB_FONT", "SpeedButtonFONT", &FormatCommands::WB_FONTExecute, false},
    {"WB_FIND", "SpeedButtonFIND", &NotePageCommands::WB_FINDExecute, false},
    {"WB_DYYuLan", "SpeedButtonDYYuLan", &NotePageCommands::WB_DYYuLanExecute, false},
    {"WB_LinDuan", "SpeedButtonLinDuan", &FormatCommands::WB_LinDuanExecute, false},
    {"WBInsImg", "SpeedButtonInsImg", &NotePageCommands::WBInsImgExecute, false},
    {"WBInsImgX", "SpeedButtonInsImgX", &NotePageCommands::WBInsImgXExecute, false},
    {"WB_CopyTxt", "N2", &ClipboardCommands::WB_CopyTxtExecute, false},
    {"WB_PastTxt", "N9", &ClipboardCommands::WB_PastTxtExecute, false},
    {"WB_NotGeShi", "N15", &NotePageCommands::WB_NotGeShiExecute, false},
    {"WB_SAVE", "SpeedButtonSAVE", &NoteSaving::WB_SAVEExecute, false},
    {"WB_SaveAll", "SpeedButtonSaveAll", &NoteSaving::WB_SaveAllExecute, false},
    {"WBOlRed", "SpeedButtonOlRed", &ReadOnlySwitches::WBOlRedExecute, true},
    {"WB_OlRedO1", "SpeedButtonOlRedO1", &ReadOnlySwitches::WB_OlRedO1Execute, true},
    {"WB_Replace", "SpeedButtonReplace", [] { TQY_WebFindForm::WB_ReplaceExecute(); }, false},
};

// Menu items and buttons: a QAction other than the bound action, or a button without it as its
// default action, runs the handler too.
void bindSecondary(QMainWindow* main, const char* name, QAction* action, void (*handler)())
{
    // Entries without a tool button stop here.
    if (!name)
        return;
    QObject* item = main->findChild<QObject*>(QLatin1String(name));
    // When the button's name resolves to the bound action itself, bind has already wired it;
    // connecting it again would run the handler twice per trigger.
    if (!item || item == action)
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(item)) {
        auto* tool = qobject_cast<QToolButton*>(button);
        // A tool button whose default action is the bound action already triggers that action on
        // click. Connecting clicked as well would run the handler twice.
        if (action && tool && tool->defaultAction() == action)
            return;
        // The connection uses main as context, so it is dropped when the window is destroyed.
        QObject::connect(button, &QAbstractButton::clicked, main, [handler] { runGuarded(handler); });
    } else if (auto* menuItem = qobject_cast<QAction*>(item)) {
        QObject::connect(menuItem, &QAction::triggered, main, [handler] { runGuarded(handler); });
    }
}

void bind(QMainWindow* main, const Binding& b)
{
    QAction* action = main->findChild<QAction*>(QLatin1String(b.action));
    if (action) {
        // The read-only switches must be checkable so that their Checked state can carry the
        // switch.
        if (b.togglesItself)
            action->setCheckable(true);
        const bool selfToggle = b.togglesItself;
        QObject::connect(action, &QAction::triggered, main, [action, selfToggle, handler = b.handler] {
            // Qt has flipped a checkable action already; the handler decides whether it flips.
            if (selfToggle) {
                // The blocker keeps the flip-back silent, so listeners see only the handler's own
                // change. Example: an unchecked switch is clicked, Qt checks it, this line
                // unchecks it quietly, and the handler then checks it or leaves it.
                const QSignalBlocker block(action);
                action->setChecked(!action->isChecked());
            }
            runGuarded(handler);
        });
    }
    // This runs even when the action was not found (action is nullptr), so the button alone still
    // runs the handler.
    bindSecondary(main, b.button, action, b.handler);
}

} // namespace

void installEditorHandlers(QMainWindow* main)
{
    if (!main)
        return;
    for (const Binding& b : kBindings)
        bind(main, b);
    // All five margin items share one handler that reads the value from the item's name, so each
    // lambda captures its own item.
    for (const char* name : {"HtmBai10", "HtmBai20", "HtmBai30", "HtmBai40", "HtmBai00"})
        if (auto* item = main->findChild<QAction*>(QLatin1String(name)))
            QObject::connect(item, &QAction::triggered, main, [item] { runGuarded([item] { FormatCommands::HtmBaiClick(item); }); });
    if (auto* button = main->findChild<QAbstractButton*>(QStringLiteral("SpeedButtonTxtPulX")))
        QObject::connect(button, &QAbstractButton::clicked, main,
                         [] { runGuarded(&NotePageCommands::SpeedButtonTxtPulXClick); });

    // Guarded like a command, so an exception while restoring the switch is shown and installation
    // goes on.
    runGuarded(&ReadOnlySwitches::restoreGlobalSwitch);
    new PageSetupPanel(main);
    storage::setNoteHtmlBuilder(&BuildNoteHtml);
}

} // namespace editor
