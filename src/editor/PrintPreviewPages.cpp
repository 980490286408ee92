/*
 * Holds a note's print-preview pages as one or more in-memory PDFs and renders each page to an
 * image on demand. A PreviewPdf is built by make() or makeFirstPage() through fromPdf(), which
 * loads the bytes and records the layout, ranges and resolution that madeFor() later compares.
 * takeRest() or takeWhole() then swap in further documents through append(). prepare() queues
 * renderings on a single worker thread, and page() picks up a finished one or renders on the
 * calling thread. Any change to the documents first waits for the worker, because it reads them
 * through raw pointers.
 */
#include "editor/PrintPreviewPages.h"

#include "platform/browser/NoteBrowser.h"

#include <algorithm>
#include <chrono>

namespace editor {

std::unique_ptr<PreviewPdf::Document> PreviewPdf::load(QByteArray bytes)
{
    // Each Document sits on the heap because its buffer points at its own bytes and its
    // QPdfDocument reads from that buffer; moving it would leave both pointing at stale storage.
    auto document = std::make_unique<Document>();
    document->bytes = std::move(bytes);
    document->buffer.setBuffer(&document->bytes);
    if (!document->buffer.open(QIODevice::ReadOnly))
        return nullptr;
    document->pdf.load(&document->buffer);
    // A PDF that loads but has zero pages is refused too, so every PreviewPdf has a first page for
    // takeRest() and front().
    if (document->pdf.status() != QPdfDocument::Status::Ready || document->pdf.pageCount() < 1)
        return nullptr;
    return document;
}

std::shared_ptr<PreviewPdf> PreviewPdf::fromPdf(std::optional<QByteArray> bytes, const QPageLayout& layout,
                                                const QPageRanges& ranges, int resolution, bool whole)
{
    // An empty optional (the browser made no PDF) and bytes that fail to load both give nullptr.
    std::unique_ptr<Document> document = bytes ? load(std::move(*bytes)) : nullptr;
    if (!document)
        return nullptr;
    std::shared_ptr<PreviewPdf> pdf(new PreviewPdf);
    pdf->m_whole = whole;
    pdf->m_layout = layout;
    pdf->m_ranges = ranges;
    pdf->m_resolution = resolution;
    // The sheet is the full page, margins included, in pixels at the resolution, and it is the
    // size page() uses when none is given.
    pdf->m_sheet = layout.fullRectPixels(resolution).size();
    pdf->append(std::move(document), 0);
    return pdf;
}

std::shared_ptr<PreviewPdf> PreviewPdf::make(platform::NoteBrowser& browser, const QPageLayout& layout,
                                             const QPageRanges& ranges, int resolution)
{
    return fromPdf(browser.printToPdf(layout, ranges), layout, ranges, resolution, true);
}

std::shared_ptr<PreviewPdf> PreviewPdf::makeFirstPage(platform::NoteBrowser& browser, const QPageLayout& layout,
                                                      int resolution)
{
    QPageRanges first;
    first.addPage(1);
    // The ranges are stored empty, as for a note printed whole, so madeFor() with empty ranges
    // matches this PDF while it still holds one page.
    return fromPdf(browser.printToPdf(layout, first), layout, {}, resolution, false);
}

QPageRanges PreviewPdf::restPages()
{
    QPageRanges rest;
    // The upper end, 1048576, stands for every page after the first.
    rest.addRange(2, 1 << 20);
    return rest;
}

void PreviewPdf::append(std::unique_ptr<Document> document, int keptPages)
{
    if (m_worker.valid())
        m_worker.wait(); // it renders from the pages' documents
    // With keptPages 1 the first page keeps its source and image; with 0 every page is replaced.
    // m_images.resize keeps the images of the indices that remain, so pages already shown keep
    // their pictures.
    m_sources.resize(size_t(keptPages));
    for (int page = 0; page < document->pdf.pageCount(); ++page)
        m_sources.push_back({&document->pdf, page});
    m_images.resize(m_sources.size());
    // Drops each document that no remaining source uses; the new one is not in the list yet, so it
    // survives.
    std::erase_if(m_documents, [this](const std::unique_ptr<Document>& d) {
        return std::none_of(m_sources.cbegin(), m_sources.cend(), [&d](const Source& s) { return s.pdf == &d->pdf; });
    });
    m_documents.push_back(std::move(document));
}

PreviewPdf::Rest PreviewPdf::takeRest(QByteArray bytes)
{
    std::unique_ptr<Document> rest = load(std::move(bytes));
    if (!rest)
        return Rest::Failed;
    const Source first = m_sources.front();
    // A one-page answer whose text equals the first page's may be the engine's whole-note answer,
    // so it is not appended.
    if (rest->pdf.pageCount() == 1 && rest->pdf.getAllText(0).text() == first.pdf->getAllText(first.page).text())
        return Rest::Unsure;
    append(std::move(rest), 1);
    m_whole = true;
    return Rest::Taken;
}

bool PreviewPdf::takeWhole(QByteArray bytes)
{
    std::unique_ptr<Document> document = load(std::move(bytes));
    if (!document)
        return false;
    append(std::move(document), 0);
    m_whole = true;
    return true;
}

PreviewPdf::~PreviewPdf()
{
    if (m_worker.valid())
        m_worker.wait(); // it renders from the documents
}

void PreviewPdf::prepare(std::vector<std::pair<int, QSize>> pages)
{
    const auto asked = [&pages](const Ahead& a) {
        return std::find(pages.cbegin(), pages.cend(), std::make_pair(a.index, a.size)) != pages.cend();
    };
    std::erase_if(m_ahead, [&asked](const Ahead& a) {
        // Unfinished renderings are kept even when no longer asked for, because the worker will
        // still fulfil their promises.
        return !asked(a) && a.image.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    std::erase_if(pages, [this](const std::pair<int, QSize>& p) {
        const auto ahead = [&p](const Ahead& a) { return a.index == p.first && a.size == p.second; };
        // Pages that are out of range, have an empty size, are already rendered at that size or
        // are already queued are not rendered again.
        return p.first < 0 || p.first >= pageCount() || p.second.isEmpty()
            || m_images[size_t(p.first)].size() == p.second || std::any_of(m_ahead.cbegin(), m_ahead.cend(), ahead);
    });
    if (pages.empty())
        return;
    // Waiting here keeps a single worker at a time, so renderings run one batch after another.
    if (m_worker.valid())
        m_worker.wait();
    // The promises and the sources are shared with the worker by value, so they outlive this call.
    auto promises = std::make_shared<std::vector<std::promise<QImage>>>(pages.size());
    for (size_t i = 0; i < pages.size(); ++i)
        m_ahead.push_back({pages[i].first, pages[i].second, (*promises)[i].get_future().share()});
    // One page after the other, in the order asked: the engine behind QPdfDocument renders one page at a
    // time, whichever thread asks, so painting takes each page as soon as it is done.
    std::vector<std::pair<Source, QSize>> sources;
    for (const auto& [index, size] : pages)
        sources.emplace_back(m_sources[size_t(index)], size);
    m_worker = std::async(std::launch::async, [sources, promises] {
        for (size_t i = 0; i < sources.size(); ++i)
            (*promises)[i].set_value(sources[i].first.pdf->render(sources[i].first.page, sources[i].second));
    });
}

bool PreviewPdf::madeFor(const QPageLayout& layout, const QPageRanges& ranges, int resolution) const
{
    return m_layout.isEquivalentTo(layout) && m_layout.orientation() == layout.orientation() &&
           m_ranges == ranges && m_resolution == resolution;
}

const QImage& PreviewPdf::page(int index, QSize size)
{
    // An empty size means the whole sheet, so page(i) and page(i, sheetSize()) share one image.
    if (size.isEmpty())
        size = m_sheet;
    // at() throws on an index outside 0..pageCount()-1.
    QImage& image = m_images.at(size_t(index));
    if (image.size() != size) {
        const auto ahead = std::find_if(m_ahead.begin(), m_ahead.end(),
                                        [&](const Ahead& a) { return a.index == index && a.size == size; });
        if (ahead != m_ahead.end()) {
            // m_rendered counts a page only the first time it gets an image, while m_renderedAhead
            // counts every image taken from prepare(); re-rendering page 3 at a new size adds to
            // the second only.
            if (image.isNull())
                ++m_rendered;
            ++m_renderedAhead;
            // get() blocks until the worker has finished this page.
            image = ahead->image.get();
            m_ahead.erase(ahead);
        }
    }
    if (image.size() != size) {
        if (image.isNull())
            ++m_rendered;
        const Source& source = m_sources[size_t(index)];
        // A page with no prepared rendering at this size is rendered synchronously on the calling
        // thread.
        image = source.pdf->render(source.page, size);
    }
    return image;
}

} // namespace editor
