// The note's pages in the print preview and on paper: the preview draws them at its own resolution (the
// engine hands each page over as an image), printing at the printer's.
#include "editor/PrintPreview.h"
#include "platform/browser/NoteBrowser.h"

#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(PrintPreview, ThePreviewDrawsAtItsResolutionAndPrintingAtThePrinters)
{
    platform::NoteBrowser browser;
    browser.resize(640, 400);
    browser.setCallTimeout(std::chrono::seconds(10));
    ASSERT_TRUE(browser.navigateBlank());
    QByteArray page = "<html><body>";
    for (int i = 0; i < 120; ++i)
        page += "<p>\xe7\xac\x94\xe8\xae\xb0 line " + QByteArray::number(i) + "</p>";
    ASSERT_TRUE(browser.writePage(page + "</body></html>"));

    QPrinter printer(QPrinter::HighResolution);
    const int printResolution = printer.resolution();
    ASSERT_GT(printResolution, editor::kPreviewResolution);
    QPrintPreviewWidget preview(&printer);
    int requests = 0;
    bool printed = false;
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter* target) {
        ++requests;
        printed = editor::paintNotePages(&browser, target, printResolution);
    });
    preview.updatePreview();
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(printed);
    EXPECT_EQ(printer.resolution(), editor::kPreviewResolution);
    EXPECT_GE(preview.pageCount(), 2);

    QTemporaryDir dir;
    QPrinter paper(QPrinter::HighResolution);
    paper.setOutputFormat(QPrinter::PdfFormat);
    paper.setOutputFileName(dir.filePath(QStringLiteral("note.pdf")));
    EXPECT_TRUE(editor::paintNotePages(&browser, &paper, 300));
    EXPECT_EQ(paper.resolution(), 300);
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("note.pdf"))).size(), 1000);

    EXPECT_FALSE(editor::paintNotePages(nullptr, &paper, 300));
}

} // namespace
