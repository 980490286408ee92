// The note's pages in the print preview and on paper: the preview shows the engine's PDF of the note at
// its own resolution, made once per page layout, each page rendered when first shown; printing goes
// through the browser at the printer's resolution.
#include "editor/PrintPreview.h"
#include "platform/browser/NoteBrowser.h"
#include "support/WindowShot.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QBuffer>
#include <QFileInfo>
#include <QGraphicsView>
#include <QImage>
#include <QPdfDocument>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>

namespace {

// A note of several pages: a red block opens it and a blue block ends it.
QByteArray markedNote()
{
    QByteArray page = "<html><body><div style=\"background:#ff0000;height:80px\"></div>";
    for (int i = 0; i < 120; ++i)
        page += "<p>\xe7\xac\x94\xe8\xae\xb0 line " + QByteArray::number(i) + "</p>";
    return page + "<div style=\"background:#0000ff;height:80px\"></div></body></html>";
}

class PrintPreview : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_browser = new platform::NoteBrowser;
        s_browser->resize(640, 400);
        s_browser->setCallTimeout(std::chrono::seconds(10));
        s_browser->setPrintTimeout(std::chrono::seconds(30));
        ASSERT_TRUE(s_browser->navigateBlank());
        ASSERT_TRUE(s_browser->writePage(markedNote()));
    }
    static void TearDownTestSuite()
    {
        delete s_browser;
        s_browser = nullptr;
    }
    static platform::NoteBrowser* s_browser;
};
platform::NoteBrowser* PrintPreview::s_browser = nullptr;

// What the preview widget shows of one page, the page fitted in its view.
QImage shownPage(QPrintPreviewWidget& preview, int page)
{
    preview.setViewMode(QPrintPreviewWidget::SinglePageView);
    preview.fitInView();
    preview.setCurrentPage(page);
    return preview.grab().toImage();
}

int pixelsNear(const QImage& image, QColor colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                     std::abs(c.blue() - colour.blue()) < 60;
        }
    return n;
}

TEST_F(PrintPreview, ThePreviewDrawsAtItsResolutionAndPrintingAtThePrinters)
{
    QPrinter printer(QPrinter::HighResolution);
    const int printResolution = printer.resolution();
    ASSERT_GT(printResolution, editor::previewResolution());
    QPrintPreviewWidget preview(&printer);
    int requests = 0;
    bool printed = false;
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter* target) {
        ++requests;
        printed = editor::paintNotePages(s_browser, target, printResolution);
    });
    preview.updatePreview();
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(printed);
    EXPECT_EQ(printer.resolution(), editor::previewResolution());
    EXPECT_GE(preview.pageCount(), 2);

    QTemporaryDir dir;
    QPrinter paper(QPrinter::HighResolution);
    paper.setOutputFormat(QPrinter::PdfFormat);
    paper.setOutputFileName(dir.filePath(QStringLiteral("note.pdf")));
    EXPECT_TRUE(editor::paintNotePages(s_browser, &paper, 300));
    EXPECT_EQ(paper.resolution(), 300);
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("note.pdf"))).size(), 1000);

    EXPECT_FALSE(editor::paintNotePages(nullptr, &paper, 300));
}

// A preview widget shown offscreen, its pages answered by a NotePreview; it prints at 300 dpi.
struct ShownPreview {
    explicit ShownPreview(platform::NoteBrowser* browser)
        : printResolution(300), widget(&printer),
          note(new editor::NotePreview(browser, &widget, printResolution))
    {
        widget.resize(500, 700);
        widget.show();
    }
    // Builds the preview and waits until it shows every page.
    void build()
    {
        widget.updatePreview();
        waitWhole();
    }
    // Prints from the preview, as its print button does, into a PDF file.
    void printToPdfFile(const QString& file)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        widget.print();
    }
    void waitWhole()
    {
        QDeadlineTimer bound(std::chrono::seconds(30));
        while (!note->whole() && note->drawn() && !bound.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    QPrinter printer{QPrinter::HighResolution};
    int printResolution;
    QPrintPreviewWidget widget;
    editor::NotePreview* note;
};

TEST_F(PrintPreview, ThePreviewShowsTheNotesPagesEachRenderedWhenFirstShown)
{
    ShownPreview shown(s_browser);
    shown.widget.setViewMode(QPrintPreviewWidget::SinglePageView);
    shown.build();
    ASSERT_TRUE(shown.note->drawn());
    const int pages = shown.widget.pageCount();
    ASSERT_GE(pages, 3);
    EXPECT_LT(shown.note->pagesRendered(), pages);

    const QImage first = shownPage(shown.widget, 1);
    qytest::saveWindowShot(&shown.widget, QStringLiteral("editor-print-preview-first-page"));
    EXPECT_GT(pixelsNear(first, Qt::red), 500);
    EXPECT_EQ(pixelsNear(first, Qt::blue), 0);
    EXPECT_LT(shown.note->pagesRendered(), pages);

    const QImage last = shownPage(shown.widget, pages);
    EXPECT_GT(pixelsNear(last, Qt::blue), 500);
    EXPECT_EQ(pixelsNear(last, Qt::red), 0);
    EXPECT_EQ(shown.note->pdfsMade(), 1);

    // Zoomed in, the page is rendered again at the shown size: the band grows with it.
    shown.widget.setCurrentPage(1);
    const int rendered = shown.note->pagesRendered();
    shown.widget.setZoomFactor(2 * shown.widget.zoomFactor());
    auto* view = shown.widget.findChild<QGraphicsView*>();
    ASSERT_NE(view, nullptr);
    view->horizontalScrollBar()->setValue(0);
    view->verticalScrollBar()->setValue(0);
    EXPECT_GT(pixelsNear(shown.widget.grab().toImage(), Qt::red), 2 * pixelsNear(first, Qt::red));
    EXPECT_EQ(shown.note->pagesRendered(), rendered);
}

TEST_F(PrintPreview, ThePagesInViewAreRenderedAheadAtTheSizeTheyArePaintedAt)
{
    // Shown and resized: each time the pages in view are rendered while the widget paints, at the size
    // they are painted at, so that painting takes them as they are.
    ShownPreview ahead(s_browser);
    EXPECT_GT(pixelsNear(ahead.widget.grab().toImage(), Qt::red), 500);
    EXPECT_GE(ahead.note->pagesRenderedAhead(), 1);
    EXPECT_EQ(ahead.note->pagesRenderedAhead(), ahead.note->pagesRendered());

    const int before = ahead.note->pagesRenderedAhead();
    ahead.widget.resize(700, 900);
    EXPECT_GT(pixelsNear(ahead.widget.grab().toImage(), Qt::red), 500);
    EXPECT_GT(ahead.note->pagesRenderedAhead(), before);
}

// Where a block of this colour sits on the page shown: its left, top and width as parts of the paper's
// width (the paper found from the block outwards: the white around it). The tallest band of rows with
// the colour is taken, as the end of the page before may show too.
std::array<double, 3> placeOnPaper(const QImage& image, QColor colour)
{
    QRect block, band;
    for (int y = 0; y < image.height(); ++y) {
        QRect row;
        for (int x = 0; x < image.width(); ++x)
            if (pixelsNear(image.copy(x, y, 1, 1), colour))
                row |= QRect(x, y, 1, 1);
        band = row.isEmpty() ? QRect() : band | row;
        if (band.height() > block.height())
            block = band;
    }
    if (block.isEmpty())
        return {};
    const auto white = [&](int x, int y) { return qGray(image.pixel(x, y)) > 245; };
    const int row = block.center().y(), column = block.center().x();
    int left = block.left() - 1, right = block.right() + 1, top = block.top() - 1;
    while (left > 0 && white(left - 1, row))
        --left;
    while (right < image.width() - 1 && white(right + 1, row))
        ++right;
    while (top > 0 && white(column, top - 1))
        --top;
    const double width = right - left + 1;
    return {(block.left() - left) / width, (block.top() - top) / width, block.width() / width};
}

TEST_F(PrintPreview, PagesShownOneByOneAreThePagesDrawnAllAtOnce)
{
    ShownPreview oneByOne(s_browser);
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewWidget atOnce(&printer);
    atOnce.resize(oneByOne.widget.size());
    atOnce.show();
    QObject::connect(&atOnce, &QPrintPreviewWidget::paintRequested,
                     [&](QPrinter* target) { editor::paintNotePages(s_browser, target, 600); });
    oneByOne.build();
    atOnce.updatePreview();
    const int pages = atOnce.pageCount();
    ASSERT_EQ(oneByOne.widget.pageCount(), pages);
    const struct {
        int page;
        QColor marker;
    } cases[] = {{1, Qt::red}, {pages, Qt::blue}};
    for (const auto& c : cases) {
        const auto expected = placeOnPaper(shownPage(atOnce, c.page), c.marker);
        const auto shown = placeOnPaper(shownPage(oneByOne.widget, c.page), c.marker);
        ASSERT_GT(expected[2], 0.5) << "page " << c.page;
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_NEAR(shown[i], expected[i], 0.01) << "page " << c.page << ", measure " << i;
    }
}

TEST_F(PrintPreview, TheEnginesPdfIsMadeOncePerPageLayout)
{
    ShownPreview shown(s_browser);
    shown.widget.setPortraitOrientation();
    shown.build();
    shown.build();
    const int portraitPages = shown.widget.pageCount();
    EXPECT_EQ(shown.note->pdfsMade(), 1);
    EXPECT_GT(pixelsNear(shownPage(shown.widget, 1), Qt::red), 500);

    shown.widget.setLandscapeOrientation();
    shown.waitWhole();
    EXPECT_EQ(shown.note->pdfsMade(), 2);
    EXPECT_GT(shown.widget.pageCount(), portraitPages);
    const QImage wide = shownPage(shown.widget, 1);
    EXPECT_GT(pixelsNear(wide, Qt::red), 500);
}

TEST_F(PrintPreview, PrintingFromThePreviewPrintsTheNoteOnThePrinter)
{
    ShownPreview shown(s_browser);
    shown.build();
    ASSERT_EQ(shown.note->pdfsMade(), 1);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("note.pdf"));
    shown.printToPdfFile(file);
    EXPECT_TRUE(shown.note->drawn());
    EXPECT_EQ(shown.printer.resolution(), shown.printResolution);
    EXPECT_EQ(shown.note->pdfsMade(), 1);
    QPdfDocument printed;
    ASSERT_EQ(printed.load(file), QPdfDocument::Error::None);
    EXPECT_EQ(printed.pageCount(), shown.widget.pageCount());
}

int enginePages(platform::NoteBrowser& browser, const QPageLayout& layout)
{
    const std::optional<QByteArray> pdf = browser.printToPdf(layout);
    QByteArray bytes = pdf.value_or(QByteArray());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    return document.pageCount();
}

TEST_F(PrintPreview, TheFirstPageShowsWhileTheEngineMakesTheOthers)
{
    ShownPreview shown(s_browser);
    shown.widget.updatePreview();
    ASSERT_TRUE(shown.note->drawn());
    EXPECT_FALSE(shown.note->whole());
    EXPECT_EQ(shown.widget.pageCount(), 1);
    EXPECT_GT(pixelsNear(shownPage(shown.widget, 1), Qt::red), 500);

    shown.waitWhole();
    ASSERT_TRUE(shown.note->whole());
    const int pages = enginePages(*s_browser, shown.printer.pageLayout());
    ASSERT_GE(pages, 3);
    EXPECT_EQ(shown.widget.pageCount(), pages);
    EXPECT_GT(pixelsNear(shownPage(shown.widget, pages), Qt::blue), 500);
    EXPECT_EQ(shown.note->pdfsMade(), 1);
}

TEST_F(PrintPreview, TheOthersJoinTheFirstPageWhateverTheirNumber)
{
    // The engine answers a request for pages after the last with every page: one page and two pages
    // must come out as they are.
    for (const int paragraphs : {1, 45, 200}) {
        platform::NoteBrowser browser;
        browser.setPrintTimeout(std::chrono::seconds(30));
        ASSERT_TRUE(browser.navigateBlank());
        QByteArray page = "<html><body>";
        for (int i = 0; i < paragraphs; ++i)
            page += "<p>\xe7\xac\x94\xe8\xae\xb0 line</p>"; // every page reads alike
        ASSERT_TRUE(browser.writePage(page + "</body></html>"));
        ShownPreview shown(&browser);
        shown.build();
        ASSERT_TRUE(shown.note->whole()) << paragraphs;
        EXPECT_EQ(shown.widget.pageCount(), enginePages(browser, shown.printer.pageLayout())) << paragraphs;
    }
}

TEST_F(PrintPreview, PrintingWhileTheOtherPagesAreMadePrintsEveryPage)
{
    ShownPreview shown(s_browser);
    shown.widget.updatePreview();
    ASSERT_FALSE(shown.note->whole());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("note.pdf"));
    shown.printToPdfFile(file);
    EXPECT_TRUE(shown.note->drawn());
    shown.printer.setOutputFormat(QPrinter::NativeFormat);
    shown.waitWhole();
    QPdfDocument printed;
    ASSERT_EQ(printed.load(file), QPdfDocument::Error::None);
    EXPECT_GE(printed.pageCount(), 3);
    EXPECT_EQ(printed.pageCount(), shown.widget.pageCount());
}

// The preview's first page as its widget shows it, the widget shown beside the note's window without
// taking the focus from it.
QImage previewedFirstPage(platform::NoteBrowser* browser)
{
    browser->activateWindow(); // a preview widget gone leaves no window active
    if (!QTest::qWaitForWindowActive(browser))
        return {};
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewWidget widget(&printer);
    widget.setAttribute(Qt::WA_ShowWithoutActivating);
    new editor::NotePreview(browser, &widget, 300);
    widget.resize(500, 700);
    widget.show();
    widget.updatePreview();
    return shownPage(widget, 1);
}

TEST_F(PrintPreview, ThePreviewShowsThePageAsItPrintsWithoutCaretOrSelection)
{
    // The engine draws the caret of a focused page into its PDF.
    platform::NoteBrowser browser;
    browser.resize(640, 400);
    browser.show();
    ASSERT_TRUE(browser.navigateBlank());
    ASSERT_TRUE(browser.setDesignMode(true));
    // A tall caret in an empty block below a word in large type.
    ASSERT_TRUE(browser.writePage("<html><body><p style=\"font-size:60px\">word</p>"
                                  "<div id=\"c\" style=\"font-size:150px\"><br></div></body></html>"));
    browser.focusDocument();
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.runScript("return document.hasFocus();").value_or(false).toBool(); }));
    ASSERT_TRUE(browser.clearSelection());
    const QImage clean = previewedFirstPage(&browser);
    ASSERT_GT(pixelsNear(clean, Qt::black), 50);
    const struct {
        const char* name;
        const char* select;
    } cases[] = {
        {"caret", "r.setStart(document.getElementById('c'), 0); r.collapse(true);"},
        {"selection", "r.selectNodeContents(document.body.firstChild);"},
    };
    for (const auto& c : cases)
        for (int attempt = 0; attempt < 3; ++attempt) { // a caret blinks: placed anew, it shows at once
            ASSERT_TRUE(browser.runScript(QStringLiteral("var r = document.createRange(); %1"
                                                         "var s = getSelection(); s.removeAllRanges(); s.addRange(r);"
                                                         "return true;").arg(QLatin1String(c.select))));
            EXPECT_EQ(previewedFirstPage(&browser), clean) << c.name << ", attempt " << attempt;
        }
    // The page the program saves holds nothing of it.
    EXPECT_FALSE(browser.outerHtmlUtf8().value_or("caret").contains("caret"));
}

TEST_F(PrintPreview, ABrowserWithoutItsPageDrawsNothing)
{
    platform::NoteBrowser idle; // never navigated: not ready
    ShownPreview shown(&idle);
    shown.widget.updatePreview();
    EXPECT_FALSE(shown.note->drawn());
    EXPECT_EQ(shown.note->pdfsMade(), 0);
}

TEST_F(PrintPreview, TheProgramsPreviewDialogShowsTheNotesPages)
{
    bool shown = false;
    int redOnFirstPage = 0;
    int renderedAhead = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        auto* preview = dialog ? dialog->findChild<QPrintPreviewWidget*>() : nullptr;
        if (!preview || preview->pageCount() < 1)
            return;
        shown = true;
        // The dialog's first paint took the page in view from its rendering ahead.
        auto* note = preview->findChild<editor::NotePreview*>();
        renderedAhead = note ? note->pagesRenderedAhead() : -1;
        redOnFirstPage = pixelsNear(shownPage(*preview, 1), Qt::red);
        qytest::saveWindowShot(dialog, QStringLiteral("editor-print-preview-dialog"));
        dialog->reject();
    });
    closer.start(300);
    QWidget parent;
    editor::showPrintPreview(s_browser, &parent);
    EXPECT_TRUE(shown);
    EXPECT_GT(redOnFirstPage, 500);
    EXPECT_GE(renderedAhead, 1);
}

} // namespace

namespace {

// A note of exactly `pages` pages, each ended by a page break.
QByteArray noteOfPages(int pages)
{
    QByteArray page = "<html><body>";
    for (int i = 1; i <= pages; ++i)
        page += "<div" + QByteArray(i < pages ? " style=\"break-after:page\"" : "") + ">\xe7\xac\x94\xe8\xae\xb0 "
            + QByteArray::number(i) + "</div>";
    return page + "</body></html>";
}

// What of the preview dialog's tool bar the user reaches once every page is in the preview.
struct ToolBarSeen {
    int pages = 0;
    int dialogWidth = 0;
    int toolBarWidth = 0;  // the width the whole tool bar asks for
    bool overflow = true;  // the tool bar's extension button ("»") shows
    QStringList hidden;    // actions whose buttons the tool bar left out
};

// The dialog opens before the note's page count is known; the count's digits do not widen its tool bar.
TEST_F(PrintPreview, TheDialogShowsItsWholeToolBarWhateverThePageCount)
{
    std::optional<int> toolBarWidth;
    for (const int pages : {1, 42, 150}) {
        SCOPED_TRACE(pages);
        platform::NoteBrowser browser;
        browser.setPrintTimeout(std::chrono::seconds(60));
        ASSERT_TRUE(browser.navigateBlank());
        ASSERT_TRUE(browser.writePage(noteOfPages(pages)));
        ToolBarSeen seen;
        QTimer closer;
        QDeadlineTimer bound(std::chrono::seconds(60));
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            auto* preview = dialog ? dialog->findChild<QPrintPreviewWidget*>() : nullptr;
            auto* tools = dialog ? dialog->findChild<QToolBar*>() : nullptr;
            if (!preview || !tools)
                return;
            auto* note = preview->findChild<editor::NotePreview*>();
            if (!bound.hasExpired() && !(note && note->whole()))
                return;
            QCoreApplication::sendPostedEvents(); // the tool bar lays itself out again
            seen.pages = preview->pageCount();
            seen.dialogWidth = dialog->width();
            seen.toolBarWidth = tools->sizeHint().width();
            const auto* more = tools->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
            seen.overflow = more && more->isVisible();
            for (QAction* action : tools->actions()) {
                const QWidget* button = tools->widgetForAction(action);
                if (!action->isSeparator() && button && !button->isVisible())
                    seen.hidden.append(action->text().isEmpty() ? QStringLiteral("(field)") : action->text());
            }
            qytest::saveWindowShot(dialog, QStringLiteral("editor-print-preview-%1-pages").arg(pages));
            dialog->reject();
        });
        closer.start(200);
        QWidget parent;
        editor::showPrintPreview(&browser, &parent);
        EXPECT_EQ(seen.pages, pages);
        EXPECT_FALSE(seen.overflow) << "dialog " << seen.dialogWidth << " wide";
        EXPECT_TRUE(seen.hidden.isEmpty()) << seen.hidden.join(", ").toStdString();
        EXPECT_EQ(seen.toolBarWidth, toolBarWidth.value_or(seen.toolBarWidth));
        toolBarWidth = seen.toolBarWidth;
    }
}

} // namespace
