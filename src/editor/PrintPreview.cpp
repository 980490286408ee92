#include "editor/PrintPreview.h"

#include "platform/browser/NoteBrowser.h"

#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace editor {

void showPrintPreview(platform::NoteBrowser* browser, QWidget* parent)
{
    if (!browser)
        return;
    QPointer<platform::NoteBrowser> guard(browser);
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("NotePrintPreview"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [guard](QPrinter* target) {
        if (guard)
            guard->print(target);
    });
    dialog.exec();
}

} // namespace editor
