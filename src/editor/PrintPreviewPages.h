#pragma once
// The pages of a note's print preview: the engine's own PDF of the note, made for one page layout, each
// page rendered from it at the size it is shown at when it is first asked for, or beforehand in the
// background for pages about to be shown.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QPageRanges>
#include <QPdfDocument>

#include <future>
#include <memory>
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

    ~PreviewPdf();

    bool madeFor(const QPageLayout& layout, const QPageRanges& ranges, int resolution) const;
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
    PreviewPdf() = default;

    QByteArray m_bytes;
    QBuffer m_buffer;
    QPdfDocument m_document;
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
