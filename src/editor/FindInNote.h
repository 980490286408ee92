#pragma once
// The replacement engine of the replace dialog.
#include <QString>

namespace platform {
class NoteBrowser;
}

namespace editor {

// Mode 1 replaces the first occurrence from the top, mode 2 every occurrence from the top down (text a
// replacement inserted is not searched again). Case is ignored, matches inside words count, and the
// replacement is parsed as HTML. A match lies within one line: a line break, a paragraph or other block
// edge, or a picture between two pieces of text is never matched, so never replaced. "T" when anything
// was replaced, else "". An empty find text touches nothing.
QString FindInNote(platform::NoteBrowser* browser, int mode, const QString& findText, const QString& replacement);

} // namespace editor
