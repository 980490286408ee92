#pragma once
// The HTML of note pages: the page of a new or filtered note, and the BODY tag of an existing page
// restyled from page settings. Pages are UTF-8.
#include "editor/PageSettings.h"

#include <QByteArray>
#include <QString>

namespace editor {

// "#rrggbb" in lower case; system colours resolved first, then cut to 24 bits.
QByteArray ColorToHtml(int colour);

// The page "<HTML><BODY style=\"...\" bgcolor=#rrggbb>" + body + "</BODY></HTML>" (or background= with
// the picture as a data URI). The body is inserted byte for byte; callers escape plain text first
// (storage::noteBodyFromText).
QByteArray buildNoteHtml(const PageSettings& settings, const QByteArray& bodyUtf8);

// The page with its BODY start tag replaced by one made from the given values. The real start tag is
// found outside comments and the text of title, style, script and textarea elements; a page without
// one gets the new tag at its very beginning; a start tag that never closes gets the new tag before it.
QByteArray RestyleNoteBody(const QByteArray& page, const QByteArray& left, const QByteArray& right,
                           const QByteArray& top, const QByteArray& bottom, const QByteArray& lineHeight,
                           bool byColour, int backgroundColour, const QByteArray& picturePath,
                           const QByteArray& fontName, const QByteArray& fontSize, int fontColour);

} // namespace editor
