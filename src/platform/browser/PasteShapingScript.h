#pragma once
// The shape a paste takes in the note page, as the engine's own paste gives it: the style that the
// engine's copy adds from the computed values where it copied, and style equal to what the place of the
// paste already shows, come off (a copy's own formatting stays); the blocks a replaced selection spans
// are joined where it began; tabs of plain text show as typed ones. The look of the page a copy came from
// travels with the copied HTML, so that the paste knows which values were only the source page's.
#include <QString>

namespace platform::scripts {

// Defines window.qyShape, used by the text range's paste (put before the range's own script).
QString pasteShaping();
// Function body: the look of the page (the values its body gives text without formatting of its own), as
// JSON text; null when the document has no body.
QString pageLook();
// The copied HTML with the look of its source page (JSON text from pageLook) marked in it, inside its
// marked fragment when it has one.
QString markCopiedHtml(const QString& html, const QString& lookJson);

} // namespace platform::scripts
