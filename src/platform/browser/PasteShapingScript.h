#pragma once
// The shape a paste takes in the note page, as the engine's own paste gives it: the style that the
// engine's copy adds from the computed values where it copied, and style equal to what the place of the
// paste already shows, come off (a copy's own formatting stays); the blocks a replaced selection spans
// are joined where it began; tabs of plain text show as typed ones. The pages know the look of the page
// the program's latest copy came from, so that a paste of it knows which values were only that page's.
#include <QString>

namespace platform::scripts {

// Defines window.qyShape, used by the text range's paste (put before the range's own script).
QString pasteShaping();
// Function body: the look of the page (the values its body gives text without formatting of its own), as
// JSON text; null when the document has no body.
QString pageLook();
// Statements (no return) that tell the page the program's latest copy, its HTML as the clipboard holds it
// and the look of the page it came from (JSON text from pageLook): a paste of that HTML drops what is
// only that page's look.
QString rememberCopy(const QString& html, const QString& lookJson);

} // namespace platform::scripts
