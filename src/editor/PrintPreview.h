#pragma once
// The print preview of a note page: Qt's preview dialog, painted by the browser's own printing.
class QPrinter;
class QWidget;

namespace platform {
class NoteBrowser;
}

namespace editor {

void showPrintPreview(platform::NoteBrowser* browser, QWidget* parent);

// Resolution of the pages the preview shows. The engine hands every page over as an image, whose cost
// grows with the square of the resolution: at a printer's 1200 dpi a preview took seconds per page.
inline constexpr int kPreviewResolution = 150;

// The preview dialog's paint request: the note's pages drawn on target, at kPreviewResolution while the
// dialog builds its preview, at printResolution when it prints. False when the browser did not print.
bool paintNotePages(platform::NoteBrowser* browser, QPrinter* target, int printResolution);

} // namespace editor
