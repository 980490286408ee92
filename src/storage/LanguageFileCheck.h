#pragma once
// Whether the language file can give the texts the main window takes from it at start. A file that is
// missing, cannot be read, holds no section or was cut short (it ends inside a line) leaves captions, tab
// labels and list items blank; the start says so once, in a box that names the file. A whole file that
// lacks a section is no problem: what it lacks keeps the built-in texts.
#include <QString>

namespace storage {

// "" when the language file is there and whole; else the message for the user, naming the file
// (built-in texts: the file cannot give them).
QString languageFileProblem();

} // namespace storage
