#include "editor/PrintPreviewPages.h"

#include "platform/browser/NoteBrowser.h"

namespace editor {

std::shared_ptr<PreviewPdf> PreviewPdf::make(platform::NoteBrowser& browser, const QPageLayout& layout,
                                             const QPageRanges& ranges, int resolution)
{
    std::optional<QByteArray> bytes = browser.printToPdf(layout, ranges);
    if (!bytes)
        return nullptr;
    std::shared_ptr<PreviewPdf> pdf(new PreviewPdf);
    pdf->m_bytes = std::move(*bytes);
    pdf->m_buffer.setBuffer(&pdf->m_bytes);
    if (!pdf->m_buffer.open(QIODevice::ReadOnly))
        return nullptr;
    pdf->m_document.load(&pdf->m_buffer);
    if (pdf->m_document.status() != QPdfDocument::Status::Ready || pdf->m_document.pageCount() < 1)
        return nullptr;
    pdf->m_layout = layout;
    pdf->m_ranges = ranges;
    pdf->m_resolution = resolution;
    pdf->m_sheet = layout.fullRectPixels(resolution).size();
    pdf->m_images.resize(size_t(pdf->m_document.pageCount()));
    return pdf;
}

bool PreviewPdf::madeFor(const QPageLayout& layout, const QPageRanges& ranges, int resolution) const
{
    return m_layout.isEquivalentTo(layout) && m_layout.orientation() == layout.orientation() &&
           m_ranges == ranges && m_resolution == resolution;
}

const QImage& PreviewPdf::page(int index, QSize size)
{
    if (size.isEmpty())
        size = m_sheet;
    QImage& image = m_images.at(size_t(index));
    if (image.size() != size) {
        if (image.isNull())
            ++m_rendered;
        image = m_document.render(index, size);
    }
    return image;
}

} // namespace editor
