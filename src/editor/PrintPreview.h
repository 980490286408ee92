#pragma once
// The print preview of a note page: Qt's preview dialog, painted by the browser's own printing.
class QWidget;

namespace platform {
class NoteBrowser;
}

namespace editor {

void showPrintPreview(platform::NoteBrowser* browser, QWidget* parent);

} // namespace editor
