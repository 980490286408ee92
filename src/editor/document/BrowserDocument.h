#pragma once
// A note page between a note's browser and the rest of the note-book, in UTF-8. A reader that could not
// get an answer from the browser (no browser, page not ready, the call ran out of time) gives
// std::nullopt; an empty value is a real, empty answer. A save must not treat the two alike.
#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {
class NoteBrowser;
}

namespace editor {

// designMode of the browser's document; false when the browser could not take it.
bool SetDesignMode(platform::NoteBrowser* browser, bool on);

// Outer HTML of the page's root (the first element whose upper-cased tag name is HTML), UTF-8 without a
// byte-order mark; empty when the document has no such element.
std::optional<QByteArray> GetDocumentHtmlUtf8(platform::NoteBrowser* browser);

// Rendered text of the body, CR LF line breaks, every character up to U+0020 trimmed from both ends;
// empty when the document has no body.
std::optional<QByteArray> GetBodyTextUtf8(platform::NoteBrowser* browser);

// Replaces the document with the page (an empty text clears it). True when the browser took the page.
bool LoadHtmlIntoBrowser(platform::NoteBrowser* browser, const QByteArray& utf8Html);

// Runs an editing command of the system's numbering (platform/browser/EditCommandTable.h) with its
// argument text. The text is empty for every number but 36 (the selection's font size, "0" when mixed
// or unknown). Numbers above 300 return an empty text without touching the browser.
std::optional<QString> ExecEditCommand(platform::NoteBrowser* browser, int number,
                                       const QString& argument = {});

// Inserts an HTML fragment at the caret inside a new paragraph whose id is the prefix followed by the
// first number from 1 that no element uses yet. An empty fragment inserts nothing (true). False when
// the browser failed or made no paragraph.
bool InsertHtmlAtCaret(platform::NoteBrowser* browser, const QString& idPrefix, const QString& html);

// Mode 1: the selected text, every character up to U+0020 trimmed from both ends (empty when nothing is
// selected). Mode 2: replaces the selection with the HTML fragment, or inserts it at the caret; the text
// is then empty. Other modes do nothing and give an empty text.
std::optional<QString> SelectionRangeOp(platform::NoteBrowser* browser, int mode, const QString& html = {});

// Mode 1: sets the body's inline margins in the order left, right, top, bottom; each value (UTF-8) a CSS
// length ("30%"), a bare number counting as pixels ("2"). Does nothing while the browser is loading.
// False when nothing was set.
bool SetBodyStyle(platform::NoteBrowser* browser, int mode, const QByteArray& left, const QByteArray& right,
                  const QByteArray& top, const QByteArray& bottom);

// The text with every character up to U+0020 trimmed from both ends, then every CR and LF removed.
QString StripLineBreaks(const QString& text);

// Every character up to U+0020 removed from both ends (the trimming the readers above apply).
QString TrimControlAndSpace(const QString& text);

} // namespace editor
