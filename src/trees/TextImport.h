#pragma once
// What an imported text file becomes: a note title from its name and a note text from its lines.
#include <QByteArray>
#include <QString>

namespace trees {

// The file's name without its folder and its last extension, without line breaks or other control
// characters (a title is one line of the catalogue's index text).
QString ImportTitle(const QString& filePath);

// The file's text: a byte-order mark selects UTF-8, UTF-16LE or UTF-16BE, no mark means the ANSI code
// page; lines end at CR, LF or CR LF, and each line of the result ends with CR LF ("" for no lines).
QString ImportText(const QByteArray& fileBytes);

} // namespace trees
