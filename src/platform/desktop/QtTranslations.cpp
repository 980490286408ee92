#include "platform/desktop/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

QStringList qtCatalogues()
{
    return {QStringLiteral("qtbase"), QStringLiteral("qtwebengine")};
}

QStringList installQtChineseTranslations(QCoreApplication& app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QStringList missing;
    for (const QString& catalogue : qtCatalogues()) {
        auto* translator = new QTranslator(&app);
        if (translator->load(chinese, catalogue, QStringLiteral("_"), folder) && app.installTranslator(translator))
            continue;
        delete translator;
        missing << catalogue;
    }
    return missing;
}

} // namespace platform
