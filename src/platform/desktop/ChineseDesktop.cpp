#include "platform/desktop/ChineseDesktop.h"

#include "platform/desktop/FontFamilies.h"
#include "platform/desktop/QtTranslations.h"

#include <QCoreApplication>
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
    QString error;
    if (!mapFontFamilies(&error))
        qWarning("Font families are not mapped: %s", qPrintable(error));
    const QStringList missing = installQtChineseTranslations(app);
    if (!missing.isEmpty())
        qWarning("Qt's Chinese texts are missing: %s", qPrintable(missing.join(QStringLiteral(", "))));
}

} // namespace platform
