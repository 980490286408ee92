#include "editor/PrintPreview.h"

#include "platform/browser/NoteBrowser.h"

#include <QPaintEngine>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace editor {

namespace {

// While the dialog builds its preview the printer records into pictures instead of printing.
bool buildingPreview(QPrinter* printer)
{
    const QPaintEngine* engine = printer->paintEngine();
    return engine && engine->type() == QPaintEngine::Picture;
}

} // namespace

bool paintNotePages(platform::NoteBrowser* browser, QPrinter* target, int printResolution)
{
    if (!browser || !target)
        return false;
    target->setResolution(buildingPreview(target) ? kPreviewResolution : printResolution);
    return browser->print(target);
}

void showPrintPreview(platform::NoteBrowser* browser, QWidget* parent)
{
    if (!browser)
        return;
    QPointer<platform::NoteBrowser> guard(browser);
    QPrinter printer(QPrinter::HighResolution);
    const int printResolution = printer.resolution();
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("NotePrintPreview"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [guard, printResolution](QPrinter* target) {
        paintNotePages(guard, target, printResolution);
    });
    dialog.exec();
}

} // namespace editor
