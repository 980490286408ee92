#pragma once
// The print preview of a note page: Qt's preview dialog. The preview shows the engine's own PDF of the
// note, made once for the dialog's page layout, each page rendered as it first comes into view; printing
// from the dialog prints the note through the browser at the printer's resolution.
#include <QObject>
#include <QPointer>

#include <memory>

class QPageLayout;
class QPageRanges;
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
// preview, the engine's PDF of the note's first page is made (again only when the page layout changed)
// and shown; the PDF of the other pages follows in the background and the widget builds its preview again
// with all of them. Each of the widget's pages shows its page of the PDF, rendered when the page is first painted;
// the pages in view are rendered on a worker thread as soon as the widget has placed them.
// When the widget prints, the browser prints the note on the printer at printResolution.
class NotePreview : public QObject {
    Q_OBJECT
public:
    NotePreview(platform::NoteBrowser* browser, QPrintPreviewWidget* preview, int printResolution);
    ~NotePreview() override;

    // The last paint request drew the pages, or printed them.
    bool drawn() const { return m_drawn; }
    // PDFs made so far (one per page layout: the first page's and the others' count as one), and pages
    // of the current one rendered so far.
    int pdfsMade() const { return m_pdfsMade; }
    // The last paint request drew every page of the note, not the first page alone.
    bool whole() const { return m_shownWhole; }
    int pagesRendered() const;
    int pagesRenderedAhead() const;

private slots:
    void prepareShownPages();

private:
    void paint(QPrinter* target);
    void draw(QPrinter* target);
    void completeLater(const QPageLayout& layout, const QPageRanges& pages);
    void buildAgain();
    void showPages();

    QPointer<platform::NoteBrowser> m_browser;
    QPointer<QPrintPreviewWidget> m_preview;
    int m_printResolution = 0;
    std::shared_ptr<PreviewPdf> m_pdf;
    int m_pdfsMade = 0;
    bool m_drawn = false;
    bool m_pagesPending = false; // blank pages recorded, waiting for the widget to show them
    bool m_drawAtOnce = false;   // the widget's pages could not be found: draw every page in the request
    bool m_wholeFailed = false;  // the other pages' PDF did not come after the first page's: wait for a whole one
    bool m_shownWhole = false;
    bool m_painting = false;
    bool m_buildAfterPaint = false;
};

// A paint request answered without a widget: while a preview is being built, every page of the engine's
// PDF drawn at once at previewResolution(); otherwise the browser prints the note on target at
// printResolution. False when nothing was drawn or printed.
bool paintNotePages(platform::NoteBrowser* browser, QPrinter* target, int printResolution);

} // namespace editor
