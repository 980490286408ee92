#pragma once
// Pictures and media embedded in note pages as data URIs.
#include <QByteArray>
#include <QString>

namespace editor {

// MIME Base64: RFC 4648 alphabet with '=' padding; CR LF after every complete line of 76 characters,
// the last one included when it is complete; a shorter last line has none.
QByteArray base64Mime(const QByteArray& data);

// The file as a quoted data URI ("\"data:<mime>;base64,...\""), ready to stand as an attribute value.
// Empty for a missing or empty file, fewer than 2 bytes of data, a large bitmap that does not decode,
// and a file kind that is not in the table. Bitmaps (.bmp, .dib) of 1 MB and more are re-encoded as JPEG.
// A file that exists but cannot be read gives the empty text and, when asked, the reason in error.
QByteArray FileToDataUri(const QString& path, QString* error = nullptr);

} // namespace editor
