#include "editor/BrowserDialogs.h"

#include "editor/EditorDialogs.h"
#include "editor/NoteFindDialog.h"
#include "editor/TTXT1.h"
#include "platform/browser/NoteBrowser.h"
#include "platform/browser/TColor.h"
#include "storage/MainForm.h"

#include <QMdiArea>
#include <QMenu>
#include <QPointer>

namespace editor {

namespace {

NoteContextMenuHandler& contextMenuHandler()
{
    static NoteContextMenuHandler handler;
    return handler;
}

void defaultContextMenu(TTXT1* window, const QPoint& globalPos)
{
    if (QMdiArea* area = window->mdiArea())
        area->setActiveSubWindow(window);
    window->raise();
    if (auto* menu = storage::mainComponent<QMenu>("PopupMenuTxt1"))
        menu->popup(globalPos);
}

} // namespace

int legacyFontSize(int pointSize)
{
    static const int upperPoints[] = {8, 10, 12, 14, 18, 24};
    for (int i = 0; i < 6; ++i)
        if (pointSize <= upperPoints[i])
            return i + 1;
    return 7;
}

void showSelectionFontDialog(platform::NoteBrowser* browser)
{
    if (!browser)
        return;
    QPointer<platform::NoteBrowser> guard(browser);
    FontChoice initial;
    initial.font = browser->font();
    const std::optional<FontChoice> chosen = editorDialogs().pickFont(initial);
    if (!chosen || !guard)
        return;
    browser->runEditCommand(QStringLiteral("fontName"), chosen->font.family());
    browser->setFontSize(legacyFontSize(chosen->font.pointSize()));
    browser->setForeColor(platform::colorFromTColor(chosen->colour));
}

void setNoteContextMenuHandler(NoteContextMenuHandler handler) { contextMenuHandler() = std::move(handler); }

void bindBrowserDialogs(platform::NoteBrowser* browser, TTXT1* window)
{
    QObject::connect(browser, &platform::NoteBrowser::fontDialogRequested, browser,
                     [browser] { showSelectionFontDialog(browser); });
    QObject::connect(browser, &platform::NoteBrowser::findRequested, browser,
                     [browser] { NoteFindDialog::open(browser); });
    QObject::connect(browser, &platform::NoteBrowser::printPreviewRequested, browser, [browser] {
        if (editorDialogs().printPreview)
            editorDialogs().printPreview(browser);
    });
    QObject::connect(browser, &platform::NoteBrowser::contextMenuRequested, window,
                     [browser, window](const QPoint& pos) {
                         const QPoint global = browser->mapToGlobal(pos);
                         if (contextMenuHandler())
                             contextMenuHandler()(window, global);
                         else
                             defaultContextMenu(window, global);
                     });
}

} // namespace editor
