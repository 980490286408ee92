#pragma once
// Whether the language file holds the texts the main window takes from it at start. A file that is
// missing, cannot be read or was cut short leaves captions, tab labels and list items blank; the start
// says so once, in a box that names the file.
#include <QString>

namespace storage {

// "" when the language file holds every section the window reads and the last key of the assembled
// file; else the message for the user, naming the file (built-in texts: the file cannot give them).
QString languageFileProblem();

} // namespace storage
