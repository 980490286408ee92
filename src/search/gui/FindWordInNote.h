#pragma once
// Column 2 of a result row: the active note window's own find box, opened afresh with the find word in it.
// A find box left open earlier is closed first; without an active note window, or when the box does not
// come up with its edit field, nothing more happens (the note is open already).
#include <QString>

namespace search {

void FindWordInActiveNote(const QString& findWord);

} // namespace search
