#pragma once
// The pages of a note's print preview: the engine's own PDF of the note, made for one page layout, each
// page rendered from it at the size it is shown at when it is first asked for, or beforehand in the
// background for pages about to be shown. A preview may start from a PDF of the first page alone, which
// the engine makes in a fraction of the whole one's time, and take the whole PDF when it comes.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QPageRanges>
#include <QPdfDocument>

#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {
class NoteBrowser;
}

namespace editor {

class PreviewPdf {
public:
    // nullptr when the browser made no PDF or it holds no page.
    static std::shared_ptr<PreviewPdf> make(platform::NoteBrowser& browser, const QPageLayout& layout,
                                            const QPageRanges& ranges, int resolution);
    // The first page alone of a note printed whole (no page ranges), completed by takeRest() and
    // takeWhole(); nullptr as for make().
    static std::shared_ptr<PreviewPdf> makeFirstPage(platform::NoteBrowser& browser, const QPageLayout& layout,
                                                     int resolution);
    // The pages of the engine's PDF that complete one of the first page alone.
    static QPageRanges restPages();

    ~PreviewPdf();

    bool madeFor(const QPageLayout& layout, const QPageRanges& ranges, int resolution) const;
    // False while only the first page is there.
    bool whole() const { return m_whole; }
    // Takes the engine's PDF of restPages() after the first page. The engine answers a request for pages
    // it does not have with every page: a PDF of one page that reads as the first one may be the whole
    // note, and is Unsure (nothing taken; takeWhole() with the whole PDF decides). Failed when the bytes
    // hold no PDF with pages.
    enum class Rest { Taken, Unsure, Failed };
    Rest takeRest(QByteArray bytes);
    // Takes the engine's whole PDF of the same pages; the images of the pages so far are kept. False (and
    // nothing changed) when the bytes hold no PDF with pages.
    bool takeWhole(QByteArray bytes);
    int pageCount() const { return int(m_images.size()); }
    // A page's image: the whole sheet, margins included, at the resolution.
    QSize sheetSize() const { return m_sheet; }
    // The page's image: the whole sheet at the resolution (size empty) or at size, rendered when first
    // asked for at that size. The last image of each page is kept.
    const QImage& page(int index, QSize size = {});
    int pagesRendered() const { return m_rendered; }
    // Of those, the pages taken from a rendering done beforehand by prepare().
    int pagesRenderedAhead() const { return m_renderedAhead; }
    // Starts rendering these pages at these sizes on a worker thread, so that page() asked for one of
    // them at that size takes it from there (waiting for it when it is not done yet).
    void prepare(std::vector<std::pair<int, QSize>> pages);

private:
    struct Document {
        QByteArray bytes;
        QBuffer buffer;
        QPdfDocument pdf;
    };
    // nullptr when the bytes hold no PDF with pages.
    static std::unique_ptr<Document> load(QByteArray bytes);
    static std::shared_ptr<PreviewPdf> fromPdf(std::optional<QByteArray> bytes, const QPageLayout& layout,
                                               const QPageRanges& ranges, int resolution, bool whole);
    PreviewPdf() = default;
    // Shows the document's pages after the ones kept.
    void append(std::unique_ptr<Document> document, int keptPages);

    struct Source {
        QPdfDocument* pdf;
        int page;
    };
    std::vector<std::unique_ptr<Document>> m_documents;
    std::vector<Source> m_sources; // where each page comes from
    bool m_whole = false;
    QPageLayout m_layout;
    QPageRanges m_ranges;
    int m_resolution = 0;
    QSize m_sheet;
    std::vector<QImage> m_images;
    int m_rendered = 0;
    int m_renderedAhead = 0;
    struct Ahead {
        int index;
        QSize size;
        std::shared_future<QImage> image;
    };
    std::vector<Ahead> m_ahead; // rendered or being rendered by prepare(), not yet asked for
    std::future<void> m_worker;
};

} // namespace editor
