#pragma once
// The print preview of a note page: Qt's preview dialog. The preview shows the engine's own PDF of the
// note, made once for the dialog's page layout, each page rendered as it first comes into view; printing
// from the dialog prints the note through the browser at the printer's resolution.
#include <QObject>
#include <QPointer>

#include <memory>

class QPrinter;
class QPrintPreviewWidget;
class QWidget;

namespace platform {
class NoteBrowser;
}

namespace editor {

class PreviewPdf;

void showPrintPreview(platform::NoteBrowser* browser, QWidget* parent);

// Resolution of the pages the preview shows: the screen's (96 dpi times its device pixel ratio), so a
// page shown at 100% is as sharp as the screen. Each page is drawn as an image, whose cost grows with the
// square of the resolution: at a printer's 1200 dpi a preview took seconds per page.
int previewResolution();

// The note's pages in a preview widget, whose paint requests it answers. While the widget builds its
// preview, the engine's PDF of the note is made (again only when the page layout changed) and each of
// the widget's pages shows its page of the PDF, rendered when the page is first painted; the pages in
// view are rendered on a worker thread as soon as the widget has placed them, while it paints the rest.
// When the widget prints, the browser prints the note on the printer at printResolution.
class NotePreview : public QObject {
    Q_OBJECT
public:
    NotePreview(platform::NoteBrowser* browser, QPrintPreviewWidget* preview, int printResolution);
    ~NotePreview() override;

    // The last paint request drew the pages, or printed them.
    bool drawn() const { return m_drawn; }
    // PDFs the engine made so far, and pages of the current one rendered so far.
    int pdfsMade() const { return m_pdfsMade; }
    int pagesRendered() const;
    int pagesRenderedAhead() const;

private slots:
    void prepareShownPages();

private:
    void paint(QPrinter* target);
    void showPages();

    QPointer<platform::NoteBrowser> m_browser;
    QPointer<QPrintPreviewWidget> m_preview;
    int m_printResolution = 0;
    std::shared_ptr<PreviewPdf> m_pdf;
    int m_pdfsMade = 0;
    bool m_drawn = false;
    bool m_pagesPending = false; // blank pages recorded, waiting for the widget to show them
    bool m_drawAtOnce = false;   // the widget's pages could not be found: draw every page in the request
};

// A paint request answered without a widget: while a preview is being built, every page of the engine's
// PDF drawn at once at previewResolution(); otherwise the browser prints the note on target at
// printResolution. False when nothing was drawn or printed.
bool paintNotePages(platform::NoteBrowser* browser, QPrinter* target, int printResolution);

} // namespace editor
