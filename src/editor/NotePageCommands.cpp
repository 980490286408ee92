/*
 * Handlers for commands on the whole page of the active note window. Each one finds its target
 * through commandTarget and looks up main-window components by object name. The picture command
 * has two entry points: WBInsImgXExecute sets the WBInsImgX Tag to 1 and calls WBInsImgExecute,
 * which reads that Tag to choose smiley or picture mode and resets it to 0 on every way out.
 * Picture files become data URIs inserted as IMG markup, and the filter command rebuilds the page
 * from its text alone. The template button places its popup from the sizes of the panels around
 * it.
 */
#include "editor/NotePageCommands.h"

#include "editor/ActiveNoteCommand.h"
#include "editor/DataUri.h"
#include "editor/EditorDialogs.h"
#include "editor/EditorTexts.h"
#include "editor/NoteFindDialog.h"
#include "editor/PageSetupControls.h"
#include "editor/TTXT1.h"
#include "editor/document/BrowserDocument.h"
#include "platform/browser/EditCommandTable.h"
#include "platform/core/Component.h"
#include "storage/FileHelpers.h"
#include "storage/MainForm.h"
#include "storage/MainPaths.h"
#include "storage/SettingValue.h"
#include "storage/gui/CreateNote.h"
#include "storage/gui/Dialogs.h"
#include "storage/gui/ShellOpenPath.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QScopeGuard>
#include <QWidget>

namespace editor {

namespace ec = platform::EditCommand;

namespace {

// Gives the caption of the named main-window action, or an empty string when there is no such
// action, in which case a dialog title below becomes just ": ".
QString actionCaption(const char* name)
{
    const QAction* action = storage::mainComponent<QAction>(name);
    return action ? action->text() : QString();
}

QWidget* widget(const char* name) { return storage::mainComponent<QWidget>(name); }

} // namespace

void NotePageCommands::WBInsImgXExecute()
{
    // Tag 1 selects smiley mode in WBInsImgExecute, whose scope guard clears it again.
    platform::setTag(storage::mainComponent<QObject>("WBInsImgX"), 1);
    WBInsImgExecute();
}

void NotePageCommands::WBInsImgExecute()
{
    QObject* smileyAction = storage::mainComponent<QObject>("WBInsImgX");
    const bool smiley = platform::tag(smileyAction) == 1;
    // The guard returns the Tag to 0 on each return below, including when there is no target
    // window or the file dialog is cancelled; a Tag left at 1 would run the next plain picture
    // command in smiley mode.
    const auto resetMode = qScopeGuard([smileyAction] { platform::setTag(smileyAction, 0); });
    TTXT1* window = commandTarget(true);
    if (!window)
        return;

    OpenFileRequest request;
    request.multiple = true;
    request.filter = pictureFileFilter();
    if (smiley) {
        request.title = actionCaption("WBInsImgX");
        request.folder = storage::mainPaths().programDir + QStringLiteral("QYSystem/Smiley/");
    } else {
        request.title = actionCaption("WBInsImg");
        const QString desktop = storage::GetFolderPath(20);
        // A "0" answer from GetFolderPath is treated as no folder, so the home directory is used
        // instead.
        request.folder = desktop == QLatin1String("0") ? QDir::homePath() : desktop;
    }
    request.title += QStringLiteral(": ");
    // Several files may be picked, but only the first one is read and inserted below.
    const QStringList files = editorDialogs().openFiles(request);
    if (files.isEmpty())
        return;

    // A file that gives no data (empty, one byte, a large bitmap that does not decode) still goes in, as a
    // picture without a source; one that cannot be read ends the command.
    QString error;
    const QByteArray uri = FileToDataUri(files.first(), &error);
    if (!error.isEmpty()) {
        storage::ShowInfo(storage::languageText(texts::FileNotRead) + files.first() + QStringLiteral("\r\r") + error);
        return;
    }
    // The data URI goes in unquoted as the src value.
    const QString markup = QStringLiteral("<IMG src=") + QString::fromUtf8(uri) + QStringLiteral(">");
    // Smiley mode replaces the selection through SelectionRangeOp; picture mode inserts at the
    // caret with the id prefix PIC.
    if (smiley)
        SelectionRangeOp(window->Browser, 2, markup);
    else
        InsertHtmlAtCaret(window->Browser, QStringLiteral("PIC"), markup);
    // Set only once an insertion was made; every early return above leaves the flag as it was.
    window->IsModified = true;
}

void NotePageCommands::WB_NotGeShiExecute()
{
    TTXT1* window = commandTarget(true);
    if (!window)
        return;
    const std::optional<QByteArray> text = GetBodyTextUtf8(window->Browser);
    if (!text) {
        storage::ShowInfo(storage::languageText(texts::PageNotRead));
        return;
    }
    // The text is escaped by noteBodyFromText and turned back into UTF-8 bytes before it becomes
    // the page body.
    const QByteArray body = storage::noteBodyFromText(QString::fromUtf8(*text)).toUtf8();
    // When the new page cannot be made, the old page stays and IsModified is left unchanged.
    if (!window->ReplaceBrowserWithPage(BuildNoteHtml(body))) {
        storage::ShowInfo(storage::languageText(texts::PageNotRead));
        return;
    }
    window->IsModified = true;
}

void NotePageCommands::WB_FINDExecute()
{
    TTXT1* window = commandTarget(false);
    if (!window)
        return;
    // The engine's find command always runs. If the selection, with its line breaks stripped, is
    // empty, the command stops there; otherwise the document gets focus and NoteFindDialog opens
    // filled with that text.
    ExecEditCommand(window->Browser, ec::FindDialog);
    const QString text = StripLineBreaks(SelectionRangeOp(window->Browser, 1).value_or(QString()));
    if (text.isEmpty())
        return;
    storage::FocusWebDocument(window->Browser);
    NoteFindDialog::openWithText(window->Browser, text);
}

void NotePageCommands::WB_DYYuLanExecute() { sendEditCommand(ec::PrintPreview, false, false); }

void NotePageCommands::SpeedButtonTxtPulXClick()
{
    auto* main = qobject_cast<QWidget*>(storage::ZI2020Main());
    QWidget* button = widget("SpeedButtonTxtPulX");
    auto* menu = storage::mainComponent<QMenu>("PopupMenuXuanCai");
    if (!main || !button || !menu)
        return;
    QWidget* title = widget("PanelTopT");
    QWidget* tools = widget("PanelTxtTool");
    QWidget* tabs = widget("TabSet1");
    const QAction* toolsRight = storage::mainComponent<QAction>("ToolSetRe");
    // With ToolSetRe checked, x is title width + 2 − tools width − button width; for example title
    // 800, tools 120 and button 24 give 658. Otherwise x is TabSet1's left edge in main-window
    // coordinates. A missing panel counts as 0, and x stays 0 when neither case applies.
    int x = 0;
    if (toolsRight && toolsRight->isChecked())
        x = (title ? title->width() : 0) + 2 - (tools ? tools->width() : 0) - button->width();
    else if (tabs)
        x = tabs->mapTo(main, QPoint(0, 0)).x();
    // Places the menu just below the button, pushed down by the title panel's height; for example
    // title 30 and a button at y 4 with height 22 give 56.
    const int y = (title ? title->height() : 0) + button->y() + button->height();
    // x and y are relative to the main window and are mapped to screen coordinates for popup.
    menu->popup(main->mapToGlobal(QPoint(x, y)));
}

} // namespace editor
