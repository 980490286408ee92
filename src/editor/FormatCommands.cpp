/*
 * Runs the formatting commands on the window returned by commandTarget, mostly by sending numbered
 * editing commands to its browser. Simple toggles go through sendEditCommand. The colour, size,
 * strike-through, line-break and margin commands fetch the window themselves, run the command and
 * set IsModified. Tags on main-window actions pass state between calls: WB_FONTSamll's Tag is 1
 * only while the smaller-font command borrows the larger-font one, and WB_LinDuan's Tag 1 marks a
 * call coming from the Enter key.
 */
#include "editor/FormatCommands.h"

#include "editor/ActiveNoteCommand.h"
#include "editor/EditGuards.h"
#include "editor/EditorDialogs.h"
#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "editor/document/BrowserDocument.h"
#include "platform/browser/EditCommandTable.h"
#include "platform/browser/NoteBrowser.h"
#include "platform/core/Component.h"
#include "storage/MainForm.h"

#include <QGuiApplication>

namespace editor {

namespace ec = platform::EditCommand;

namespace {

void formatting(int number) { sendEditCommand(number, true, true); }

void colourCommand(int number)
{
    TTXT1* window = commandTarget(true);
    if (!window)
        return;
    // nullopt makes the dialog start on the colour chosen last. A cancel leaves the page and
    // IsModified untouched.
    const std::optional<int> colour = editorDialogs().pickColour(std::nullopt);
    if (!colour)
        return;
    // The chosen colour number is sent as decimal text.
    ExecEditCommand(window->Browser, number, QString::number(*colour));
    window->IsModified = true;
}

QObject* component(const char* name) { return storage::mainComponent<QObject>(name); }

} // namespace

std::function<bool()>& FormatCommands::ctrlKeyHeld()
{
    // Static storage, so a test that assigns a new function changes what every later call sees.
    static std::function<bool()> held = [] {
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    };
    return held;
}

void FormatCommands::WBTxtLExecute() { formatting(ec::AlignLeft); }
void FormatCommands::WBTxtCExecute() { formatting(ec::AlignCenter); }
void FormatCommands::WBTxtRExecute() { formatting(ec::AlignRight); }
void FormatCommands::WB_SUPERSCRIPTExecute() { formatting(ec::Superscript); }
void FormatCommands::WB_SUBSCRIPTExecute() { formatting(ec::Subscript); }
void FormatCommands::WB_BOLDExecute() { formatting(ec::Bold); }
void FormatCommands::WB_ITALICExecute() { formatting(ec::Italic); }
void FormatCommands::WB_UNDERLINEExecute() { formatting(ec::Underline); }
void FormatCommands::WB_INDENTExecute() { formatting(ec::Indent); }
void FormatCommands::WB_OUTENTExecute() { formatting(ec::Outdent); }
void FormatCommands::WB_RedoExecute() { formatting(ec::Redo); }

void FormatCommands::WB_STRIKEExecute()
{
    TTXT1* window = commandTarget(true);
    if (!window)
        return;
    // The numbered table has no strike-through; the engine's own command does it.
    if (window->Browser)
        window->Browser->runEditCommand(QStringLiteral("strikeThrough"));
    window->IsModified = true;
}

void FormatCommands::WB_FONTColorExecute() { colourCommand(ec::ForeColor); }
void FormatCommands::WB_FONTBgColorExecute() { colourCommand(ec::BackColor); }

void FormatCommands::WB_DelGeShExecute()
{
    TTXT1* window = commandTarget(true);
    if (!window)
        return;
    window->IsModified = true;
    ExecEditCommand(window->Browser, ec::EraseBackColor);
}

void FormatCommands::WB_FONTBigExecute()
{
    TTXT1* window = commandTarget(true);
    if (!window)
        return;
    bool ok = false;
    // A size that does not parse, or is not positive, falls back to 3 in either direction.
    // Example: the query gives "4"; with WB_FONTSamll's Tag at 1 the new size is 3, otherwise 5.
    // No bounds are applied, so size 1 made smaller sends 0.
    const int size = ExecEditCommand(window->Browser, ec::QueryFontSize).value_or(QString()).toInt(&ok);
    int next = 3;
    if (ok && size > 0)
        next = platform::tag(component("WB_FONTSamll")) == 1 ? size - 1 : size + 1;
    ExecEditCommand(window->Browser, ec::SetFontSize, QString::number(next));
    window->IsModified = true;
}

void FormatCommands::WB_FONTSamllExecute()
{
    QObject* smaller = component("WB_FONTSamll");
    // Tag 1 tells WB_FONTBigExecute to step down. It is put back to 0 afterwards so that the
    // larger-font button steps up again.
    platform::setTag(smaller, 1);
    WB_FONTBigExecute();
    platform::setTag(smaller, 0);
}

void FormatCommands::WB_FONTExecute() { formatting(ec::FontDialog); }

void FormatCommands::WB_LinDuanExecute()
{
    QObject* action = component("WB_LinDuan");
    // The Tag is read and cleared before any early return, so the next click of the button sees 0
    // even when no window was found.
    const bool fromEnterKey = platform::tag(action) == 1;
    platform::setTag(action, 0);
    TTXT1* window = commandTarget(false);
    if (!window)
        return;
    // An empty replacement function counts as Ctrl not held.
    const bool ctrl = ctrlKeyHeld() && ctrlKeyHeld()();
    // Enter alone gives a line break and Ctrl+Enter a new paragraph. The button alone gives a new
    // paragraph and Ctrl+button a line break.
    const int number = fromEnterKey == ctrl ? ec::NewParagraph : ec::LineBreak;
    ExecEditCommand(window->Browser, number);
    // Marked whatever the read-only switches say, though a read-only page takes no line break.
    window->IsModified = true;
}

void FormatCommands::HtmBaiClick(QObject* item)
{
    TTXT1* window = commandTarget(true);
    if (!window || !item)
        return;
    // Characters 6 and 7 of the item's name. "HtmBai20" gives "20", which is sent as "20%", while
    // "HtmBai00" gives the plain value "2".
    const QString pair = item->objectName().mid(6, 2);
    const QString value = pair == QLatin1String("00") ? QStringLiteral("2") : pair + QLatin1Char('%');
    SetBodyStyle(window->Browser, 1, value.toUtf8(), value.toUtf8(), "2", "2");
    window->IsModified = true;
}

} // namespace editor
