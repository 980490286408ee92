#include "editor/PrintPreviewPages.h"

#include "platform/browser/NoteBrowser.h"

#include <algorithm>
#include <chrono>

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

PreviewPdf::~PreviewPdf()
{
    if (m_worker.valid())
        m_worker.wait(); // it renders from the document
}

void PreviewPdf::prepare(std::vector<std::pair<int, QSize>> pages)
{
    const auto asked = [&pages](const Ahead& a) {
        return std::find(pages.cbegin(), pages.cend(), std::make_pair(a.index, a.size)) != pages.cend();
    };
    std::erase_if(m_ahead, [&asked](const Ahead& a) {
        return !asked(a) && a.image.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    std::erase_if(pages, [this](const std::pair<int, QSize>& p) {
        const auto ahead = [&p](const Ahead& a) { return a.index == p.first && a.size == p.second; };
        return p.first < 0 || p.first >= pageCount() || p.second.isEmpty()
            || m_images[size_t(p.first)].size() == p.second || std::any_of(m_ahead.cbegin(), m_ahead.cend(), ahead);
    });
    if (pages.empty())
        return;
    if (m_worker.valid())
        m_worker.wait();
    auto promises = std::make_shared<std::vector<std::promise<QImage>>>(pages.size());
    for (size_t i = 0; i < pages.size(); ++i)
        m_ahead.push_back({pages[i].first, pages[i].second, (*promises)[i].get_future().share()});
    // One page after the other, in the order asked: the engine behind QPdfDocument renders one page at a
    // time, whichever thread asks, so painting takes each page as soon as it is done.
    m_worker = std::async(std::launch::async, [document = &m_document, pages, promises] {
        for (size_t i = 0; i < pages.size(); ++i)
            (*promises)[i].set_value(document->render(pages[i].first, pages[i].second));
    });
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
        const auto ahead = std::find_if(m_ahead.begin(), m_ahead.end(),
                                        [&](const Ahead& a) { return a.index == index && a.size == size; });
        if (ahead != m_ahead.end()) {
            if (image.isNull())
                ++m_rendered;
            ++m_renderedAhead;
            image = ahead->image.get();
            m_ahead.erase(ahead);
        }
    }
    if (image.size() != size) {
        if (image.isNull())
            ++m_rendered;
        image = m_document.render(index, size);
    }
    return image;
}

} // namespace editor
