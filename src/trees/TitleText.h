#pragma once
// The one rule for every text that becomes a node's title or a library's caption: it is one line of the
// catalogue and of a library's index text, so it holds no CR, LF or other control character.
#include <QString>

namespace trees {

// The text without any control character (C0, DEL and C1); every other character stays where it was.
QString TitleText(const QString& text);

} // namespace trees
