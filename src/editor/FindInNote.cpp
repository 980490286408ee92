/*
 * Passes a replace request to the note browser and turns its optional answer into the dialog's "T"
 * or empty text.
 */
#include "editor/FindInNote.h"

#include "platform/browser/NoteBrowser.h"

namespace editor {

QString FindInNote(platform::NoteBrowser* browser, int mode, const QString& findText, const QString& replacement)
{
    if (findText.isEmpty() || !browser)
        return {};
    // Any mode other than 2 replaces only the first match. A nullopt answer counts as nothing
    // replaced.
    const std::optional<bool> replaced = browser->replaceText(findText, replacement, mode == 2);
    return replaced.value_or(false) ? QStringLiteral("T") : QString();
}

} // namespace editor
