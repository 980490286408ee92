#pragma once
// The text range of the note page: finding text as the page shows it, pasting HTML over a range in place,
// and the program's own undo steps for what it pastes. Each script is a JavaScript function body that a
// NoteBrowser runs in the program's own script world; every paste and replace of the page goes through
// them, whether a call of the browser or the user's paste and drop in the page starts it.
#include <QString>

namespace platform::scripts {

// Pastes the HTML fragment over the selection (at the caret when nothing is selected).
QString pasteHtml(const QString& html);
// Pastes what the clipboard holds over the selection: its HTML (the marked fragment of a whole page, the
// body of a document), else its text as shown, else the picture at the data address. True when anything
// was there to paste.
QString pasteClipboard(const QString& html, const QString& text, const QString& pictureDataUrl);
// Replaces the first match of the find text, or every match from the top down, as one undo step; the
// value is the number of replacements.
QString replaceText(const QString& findText, const QString& replacementHtml, bool all);
// Undo and redo: the program's own step when it is the page's latest, else the engine's.
QString undo();
QString redo();
// The watch that takes every paste and drop of the user into the page, and the undo and redo keys, to
// the text range: added to each new document.
QString rangeEvents();

} // namespace platform::scripts
