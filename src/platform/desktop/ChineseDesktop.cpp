#include "platform/desktop/ChineseDesktop.h"

#include "platform/desktop/FileDialogFormats.h"
#include "platform/desktop/FontFamilies.h"
#include "platform/desktop/QtTranslations.h"

#include <QApplication>
#include <QLocale>
#include <QtGlobal>

namespace platform {

namespace {

void applyToInstance()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        applyChineseDesktop(*app);
}

} // namespace

void setUpChineseDesktop()
{
    // Runs at once when the application exists already.
    qAddPreRoutine(applyToInstance);
}

void applyChineseDesktop(QCoreApplication& app)
{
    // Numbers, sizes and dates as a Chinese desktop writes them, also under a C or English locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    if (qobject_cast<QApplication*>(&app))
        FileDialogFormats::install(&app);
    QString error;
    if (!mapFontFamilies(&error))
        qWarning("Font families are not mapped: %s", qPrintable(error));
    const QStringList missing = installQtChineseTranslations(app);
    if (!missing.isEmpty())
        qWarning("Qt's Chinese texts are missing: %s", qPrintable(missing.join(QStringLiteral(", "))));
}

} // namespace platform
