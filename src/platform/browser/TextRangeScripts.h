#pragma once
// The text range of the note page: finding text as the page shows it, pasting HTML over a range in place,
// and the one undo history of the page's changes, the engine's and the program's. Each script is a
// JavaScript function body that a NoteBrowser runs in the program's own script world; every paste and
// replace of the page goes through them, whether a call of the browser or the user's paste and drop in
// the page starts it.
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
// Undo and redo over the one history of the page: the engine's steps and the program's in the order made.
QString undo();
QString redo();
// A script (function body) that changes the page, run as one step of the history; `name` names the step,
// and a step run with `joinTo` adds its changes to the latest step of that name when nothing came between.
QString asOneStep(const QString& body, const QString& name = {}, const QString& joinTo = {});
// The watch that takes every paste and drop of the user into the page, and the undo and redo keys, to
// the text range: added to each new document.
QString rangeEvents();

} // namespace platform::scripts
