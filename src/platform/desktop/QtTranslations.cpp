#include "platform/desktop/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

namespace {

// Qt 6 asks for a few texts under contexts that the installed catalogue still files under their Qt 5
// contexts (a folder's type in the file dialog reads "Folder" otherwise): they are looked up there.
class MovedContexts : public QTranslator {
public:
    MovedContexts(const QTranslator& catalogue, QObject* parent) : QTranslator(parent), m_catalogue(catalogue) {}

    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") == 0)
            return m_catalogue.translate("QFileDialog", source, disambiguation, n);
        return QString();
    }
    bool isEmpty() const override { return false; }

private:
    const QTranslator& m_catalogue;
};

} // namespace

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
        if (translator->load(chinese, catalogue, QStringLiteral("_"), folder) && app.installTranslator(translator)) {
            if (catalogue == u"qtbase")
                app.installTranslator(new MovedContexts(*translator, translator));
            continue;
        }
        delete translator;
        missing << catalogue;
    }
    return missing;
}

} // namespace platform
