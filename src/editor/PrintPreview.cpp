#include "editor/PrintPreview.h"

#include "editor/PrintPreviewPages.h"
#include "platform/browser/NoteBrowser.h"

#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <utility>

namespace editor {

namespace {

// While a preview is built the printer records into pictures instead of printing.
bool buildingPreview(QPrinter* printer)
{
    const QPaintEngine* engine = printer->paintEngine();
    return engine && engine->type() == QPaintEngine::Picture;
}

// The engine's PDF for target's page layout at the preview's resolution: `kept` when it was made for
// that layout, else a new one, of the first page alone when `firstPage` and the whole note is printed
// (nullptr when the browser made none).
std::shared_ptr<PreviewPdf> pdfFor(platform::NoteBrowser& browser, QPrinter* target,
                                   std::shared_ptr<PreviewPdf> kept, bool firstPage)
{
    const int resolution = previewResolution();
    target->setResolution(resolution);
    if (kept && kept->madeFor(target->pageLayout(), target->pageRanges(), resolution))
        return kept;
    if (firstPage && target->pageRanges().isEmpty())
        return PreviewPdf::makeFirstPage(browser, target->pageLayout(), resolution);
    return PreviewPdf::make(browser, target->pageLayout(), target->pageRanges(), resolution);
}

// Records the PDF's pages on target, with their images or blank (to be shown by the widget's pages).
bool recordPages(PreviewPdf& pdf, QPrinter* target, bool withImages)
{
    QPainter painter;
    if (!painter.begin(target))
        return false;
    // The images are whole sheets, margins included; the painter starts at the printable area.
    const int resolution = target->resolution();
    const QRect sheet = target->pageLayout().fullRectPixels(resolution);
    const QPoint printable = target->pageLayout().paintRectPixels(resolution).topLeft();
    const QRect drawn = target->fullPage() ? sheet : sheet.translated(-printable);
    for (int page = 0; page < pdf.pageCount(); ++page) {
        if (page > 0 && !target->newPage())
            return false;
        if (withImages)
            painter.drawImage(drawn, pdf.page(page));
    }
    return painter.end();
}

// One page of the PDF over one of the preview widget's pages (whose paper starts at its origin),
// rendered when first painted, at the size the view shows it (again when the zoom changes).
class PdfPageItem : public QGraphicsItem {
public:
    enum { Type = UserType + 0x5150 };

    PdfPageItem(std::shared_ptr<PreviewPdf> pdf, int page, QGraphicsItem* paper)
        : QGraphicsItem(paper), m_pdf(std::move(pdf)), m_page(page)
    {
    }
    int type() const override { return Type; }
    int index() const { return m_page; }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), QSizeF(m_pdf->sheetSize())); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QTransform world = painter->worldTransform();
        if (world.type() > QTransform::TxScale) { // turned or sheared: the whole sheet, scaled
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(boundingRect(), m_pdf->page(m_page));
            return;
        }
        // Pixel for pixel: rendered at the shown size (in the device's pixels), drawn without scaling at
        // the nearest whole pixel. The size follows the zoom only, so scrolling never renders again.
        const QRectF shown = world.mapRect(boundingRect());
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1;
        const QImage& image = m_pdf->page(m_page, (shown.size() * ratio).toSize());
        painter->save();
        painter->setWorldTransform(QTransform());
        painter->drawImage(QRectF(shown.topLeft().toPoint(), QSizeF(image.size()) / ratio), image);
        painter->restore();
    }

private:
    std::shared_ptr<PreviewPdf> m_pdf;
    int m_page;
};

// The widget's pages in order (its scene holds one item per page, added in page order); those that
// already show a PDF page are left out.
QList<QGraphicsItem*> blankPages(QPrintPreviewWidget* preview)
{
    QList<QGraphicsItem*> pages;
    const auto* view = preview ? preview->findChild<QGraphicsView*>() : nullptr;
    if (!view || !view->scene())
        return pages;
    for (QGraphicsItem* item : view->scene()->items(Qt::AscendingOrder)) {
        const bool shown = std::any_of(item->childItems().cbegin(), item->childItems().cend(),
                                       [](const QGraphicsItem* c) { return c->type() == PdfPageItem::Type; });
        if (!item->parentItem() && item->type() != PdfPageItem::Type && !shown)
            pages.append(item);
    }
    return pages;
}

// The dialog's page field ("1 / 42") widens with the page count's digits as the pages come in, and
// the tool bar then puts its last buttons (page set-up, print) behind its overflow button. The field
// keeps the width of a count of kPageFieldDigits digits, whatever the count so far.
constexpr int kPageFieldDigits = 4;

void keepPageFieldWidth(QPrintPreviewDialog& dialog, QPrintPreviewWidget* preview)
{
    auto* tools = dialog.findChild<QToolBar*>();
    if (!tools)
        return;
    QLineEdit* field = nullptr;
    for (QLineEdit* edit : tools->findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(edit->parentWidget())) // the zoom box has an editor of its own
            field = edit;
    QLabel* count = field && field->parentWidget() ? field->parentWidget()->findChild<QLabel*>() : nullptr;
    if (!field || !count)
        return;
    const auto keep = [preview, field, count, metrics = dialog.fontMetrics()] {
        const qsizetype shown = QString::number(preview->pageCount()).size();
        const QString digits(std::max<qsizetype>(kPageFieldDigits, shown), u'8');
        field->setFixedWidth(field->minimumSizeHint().width() + metrics.horizontalAdvance(digits));
        count->setMinimumWidth(count->fontMetrics().horizontalAdvance(QStringLiteral("/ ") + digits));
    };
    keep();
    // After the dialog's own handler, which sizes the field for the count it shows.
    QObject::connect(preview, &QPrintPreviewWidget::previewChanged, field, keep);
}

// The dialog opens wide enough for its whole tool bar, where the screen has room: a window takes at
// most two thirds of the screen's width by default. Widened once it took that size, as it is shown, and
// before it places itself over its parent.
class OpenWideEnough : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Show || !dialog)
            return false;
        dialog->removeEventFilter(this);
        const QScreen* screen = dialog->screen();
        const int room = screen ? screen->availableGeometry().width() : dialog->width();
        const int wanted = std::min(dialog->sizeHint().width(), room);
        if (dialog->width() < wanted)
            dialog->resize(wanted, dialog->height());
        return false;
    }
};

} // namespace

int previewResolution()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return qRound(96 * std::max<qreal>(1, screen ? screen->devicePixelRatio() : 1));
}

NotePreview::NotePreview(platform::NoteBrowser* browser, QPrintPreviewWidget* preview, int printResolution)
    : QObject(preview), m_browser(browser), m_preview(preview), m_printResolution(printResolution)
{
    connect(preview, &QPrintPreviewWidget::paintRequested, this, &NotePreview::paint);
    connect(preview, &QPrintPreviewWidget::previewChanged, this, &NotePreview::showPages);
    // The widget's view fits the pages to its size when it is shown or resized, and tells so.
    if (auto* view = preview->findChild<QGraphicsView*>())
        connect(view, SIGNAL(resized()), this, SLOT(prepareShownPages()));
}

NotePreview::~NotePreview() = default;

int NotePreview::pagesRendered() const { return m_pdf ? m_pdf->pagesRendered() : 0; }
int NotePreview::pagesRenderedAhead() const { return m_pdf ? m_pdf->pagesRenderedAhead() : 0; }

void NotePreview::paint(QPrinter* target)
{
    m_painting = true;
    draw(target);
    m_painting = false;
    if (std::exchange(m_buildAfterPaint, false) && m_preview)
        QMetaObject::invokeMethod(m_preview, &QPrintPreviewWidget::updatePreview, Qt::QueuedConnection);
}

void NotePreview::draw(QPrinter* target)
{
    m_drawn = false;
    if (!m_browser || !target)
        return;
    if (!buildingPreview(target)) {
        target->setResolution(m_printResolution);
        m_drawn = m_browser->print(target);
        return;
    }
    m_pagesPending = false;
    m_shownWhole = false;
    if (m_wholeFailed && m_pdf && !m_pdf->whole())
        m_pdf.reset();
    const std::shared_ptr<PreviewPdf> before = m_pdf;
    m_pdf = pdfFor(*m_browser, target, m_pdf, !m_wholeFailed);
    if (!m_pdf)
        return;
    if (m_pdf != before) {
        ++m_pdfsMade;
        if (!m_pdf->whole())
            completeLater(target->pageLayout(), PreviewPdf::restPages());
    }
    const bool atOnce = m_drawAtOnce || !m_preview || !m_preview->findChild<QGraphicsView*>();
    m_drawn = recordPages(*m_pdf, target, atOnce);
    m_shownWhole = m_drawn && m_pdf->whole();
    m_pagesPending = m_drawn && !atOnce;
}

// The first page shows while the engine makes the PDF of the others; they join the preview when it
// comes. Should the engine make none, the preview is made again from a whole PDF waited for.
void NotePreview::completeLater(const QPageLayout& layout, const QPageRanges& pages)
{
    const std::weak_ptr<PreviewPdf> first = m_pdf;
    const QPointer<NotePreview> self(this);
    const auto done = [self, first, layout, whole = pages.isEmpty()](const QByteArray& bytes) {
        const std::shared_ptr<PreviewPdf> pdf = first.lock();
        if (!self || !pdf || pdf != self->m_pdf)
            return;
        const auto taken = whole ? (pdf->takeWhole(bytes) ? PreviewPdf::Rest::Taken : PreviewPdf::Rest::Failed)
                                 : pdf->takeRest(bytes);
        if (taken == PreviewPdf::Rest::Unsure) {
            self->completeLater(layout, {});
            return;
        }
        if (taken == PreviewPdf::Rest::Failed)
            self->m_wholeFailed = true;
        else if (pdf->pageCount() == 1)
            self->m_shownWhole = self->m_drawn; // the page shown is the whole note
        if (!self->m_shownWhole)
            self->buildAgain();
    };
    if (!m_browser || !m_browser->startPrintToPdf(layout, pages, done)) {
        m_wholeFailed = true;
        buildAgain();
    }
}

// Never inside a paint request (the widget's printer is in use): once it has been answered.
void NotePreview::buildAgain()
{
    if (m_painting)
        m_buildAfterPaint = true;
    else if (m_preview)
        m_preview->updatePreview();
}

void NotePreview::showPages()
{
    if (!m_pagesPending)
        return;
    m_pagesPending = false;
    const QList<QGraphicsItem*> pages = blankPages(m_preview);
    if (pages.size() != m_pdf->pageCount()) {
        m_drawAtOnce = true;
        m_preview->updatePreview();
        return;
    }
    for (int page = 0; page < pages.size(); ++page)
        new PdfPageItem(m_pdf, page, pages[page]);
    if (const auto* view = m_preview->findChild<QGraphicsView*>(); view && view->isVisible())
        prepareShownPages(); // placed already; a widget yet to be shown places them when it shows
}

void NotePreview::prepareShownPages()
{
    const auto* view = m_preview ? m_preview->findChild<QGraphicsView*>() : nullptr;
    if (!m_pdf || !view || !view->scene())
        return;
    // The sizes the pages will be painted at, as PdfPageItem::paint works them out.
    const QTransform toViewport = view->viewportTransform();
    const QRectF inView = toViewport.inverted().mapRect(QRectF(view->viewport()->rect()));
    const qreal ratio = view->viewport()->devicePixelRatioF();
    std::vector<std::pair<int, QSize>> shown;
    for (QGraphicsItem* item : view->scene()->items(Qt::AscendingOrder)) {
        if (item->type() != PdfPageItem::Type || !item->sceneBoundingRect().intersects(inView))
            continue;
        const QTransform world = item->sceneTransform() * toViewport;
        if (world.type() <= QTransform::TxScale)
            shown.emplace_back(static_cast<PdfPageItem*>(item)->index(),
                               (world.mapRect(item->boundingRect()).size() * ratio).toSize());
    }
    m_pdf->prepare(std::move(shown));
}

bool paintNotePages(platform::NoteBrowser* browser, QPrinter* target, int printResolution)
{
    if (!browser || !target)
        return false;
    if (!buildingPreview(target)) {
        target->setResolution(printResolution);
        return browser->print(target);
    }
    const std::shared_ptr<PreviewPdf> pdf = pdfFor(*browser, target, nullptr, false);
    return pdf && recordPages(*pdf, target, true);
}

void showPrintPreview(platform::NoteBrowser* browser, QWidget* parent)
{
    if (!browser)
        return;
    QPrinter printer(QPrinter::HighResolution);
    const int printResolution = printer.resolution();
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("NotePrintPreview"));
    if (auto* preview = dialog.findChild<QPrintPreviewWidget*>()) {
        new NotePreview(browser, preview, printResolution);
        keepPageFieldWidth(dialog, preview);
    } else {
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [guard = QPointer<platform::NoteBrowser>(browser), printResolution](QPrinter* target) {
                             paintNotePages(guard, target, printResolution);
                         });
    }
    dialog.installEventFilter(new OpenWideEnough(&dialog));
    dialog.exec();
}

} // namespace editor
