/*
 * Replaces the active note's page with a stationery template filled with the note's current text.
 * The menu item's hint names a template file in the program folder's XCList folder. The active MDI
 * child must be an editable TTXT1 with a browser. The template file is read whole and the body
 * text is fetched as UTF-8; the filled page is then loaded back into the same browser.
 */
#include "shell/TemplateCommands.h"

#include "shell/ExceptionBox.h"
#include "shell/StationeryTemplate.h"
#include "shell/TZI2020Main.h"

#include "editor/EditGuards.h"
#include "editor/EditorTexts.h"
#include "editor/TTXT1.h"
#include "editor/document/BrowserDocument.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Component.h"
#include "platform/core/FileHelpers.h"
#include "storage/MainPaths.h"
#include "storage/SettingValue.h"
#include "storage/gui/Dialogs.h"

#include <QMdiSubWindow>

namespace shell {

void TemplateCommands::XCFN1Click(QObject* item)
{
    if (!item)
        return;
    const QString name = platform::hint(item);
    const QString path = storage::mainPaths().programDir + QStringLiteral("QYSystem/Skinlist/XCList/") + name;
    // A name with a slash is refused, so the hint can only name a file directly inside XCList; an
    // empty name would point at the folder itself.
    if (name.isEmpty() || name.contains(u'/') || !platform::fileExists(path))
        return;
    auto* note = qobject_cast<TTXT1*>(w.ActiveMDIChild());
    if (!note || !note->Browser || !editor::NoteIsEditable())
        return; // a read-only note is not rewritten
    QByteArray bytes;
    QString error;
    if (platform::readWholeFile(path, bytes, &error) != platform::ReadStatus::Ok) {
        showExceptionBox(error);
        return;
    }
    const std::optional<QByteArray> body = editor::GetBodyTextUtf8(note->Browser);
    if (!body) {
        // A page that could not be read is never replaced: its text would be lost.
        storage::ShowInfo(storage::languageText(editor::texts::PageNotRead));
        return;
    }
    // noteTextToHtml escapes the body before fillTemplate places it into the template text.
    const QString page = fillTemplate(templateTextFromBytes(bytes), noteTextToHtml(QString::fromUtf8(*body)));
    // The note is marked modified only when the browser accepted the new page, so a failed load
    // leaves its modified state as it was.
    if (editor::LoadHtmlIntoBrowser(note->Browser, page.toUtf8()))
        note->IsModified = true;
}

} // namespace shell
