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

int legacyFontSize(int pixels)
{
    // Halfway between the steps' sizes of 10, 13, 16, 18, 24, 32 and 48 pixels.
    static const double upperPixels[] = {11.5, 14.5, 17, 21, 28, 40};
    for (int i = 0; i < 6; ++i)
        if (pixels <= upperPixels[i])
            return i + 1;
    return 7;
}

void showSelectionFontDialog(platform::NoteBrowser* browser)
{
    if (!browser)
        return;
    QPointer<platform::NoteBrowser> guard(browser);
    const std::optional<platform::SelectionFont> current = browser->selectionFont();
    const std::optional<int> legacy = browser->queryFontSize();
    if (!current || !legacy)
        return; // the page does not answer: nothing to change
    FontChoice initial;
    initial.family = current->family;
    // A selection of several sizes has none; one size is named in pixels, as the page set-up names it.
    initial.size = *legacy > 0 ? qBound(1, qRound(current->pixelSize), 36) : 0;
    initial.colour = current->color.isValid() ? platform::tcolorFromColor(current->color) : 0;
    const std::optional<FontChoice> chosen = editorDialogs().pickFont(initial);
    if (!chosen || !guard)
        return;
    // Only what the dialog changed is applied: confirming it unchanged leaves the page as it was.
    if (!chosen->family.isEmpty() && chosen->family != initial.family)
        browser->runEditCommand(QStringLiteral("fontName"), chosen->family);
    if (chosen->size > 0 && chosen->size != initial.size) {
        // Selected text keeps the size as chosen; a bare caret can only take a legacy size for what is typed.
        if (!browser->setFontPixelSize(chosen->size) && guard)
            browser->setFontSize(legacyFontSize(chosen->size));
    }
    if (chosen->colour != initial.colour)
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
