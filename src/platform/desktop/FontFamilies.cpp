/*
 * Holds the Windows families the program maps and the installed families that stand for each kind,
 * and builds from them the preferred lists that both the Qt substitutions and the fontconfig rules
 * use. mapFontFamilies fills the process-wide table of inked copies first, so that the lists, and
 * the substitutions and rules made from them, name the copies.
 */
#include "platform/desktop/FontFamilies.h"

#include "platform/desktop/InkedFonts.h"

#include <QFont>
#include <QHash>

#include <fontconfig/fontconfig.h>

namespace platform {

const std::vector<FamilyAlias>& familyAliases()
{
    static const std::vector<FamilyAlias> aliases = {
        {QStringLiteral("宋体"), FontKind::Song},
        {QStringLiteral("新宋体"), FontKind::Song},
        {QStringLiteral("SimSun"), FontKind::Song},
        {QStringLiteral("NSimSun"), FontKind::Song},
        {QStringLiteral("楷体"), FontKind::Kai},
        {QStringLiteral("楷体_GB2312"), FontKind::Kai},
        {QStringLiteral("KaiTi"), FontKind::Kai},
        {QStringLiteral("黑体"), FontKind::Sans},
        {QStringLiteral("SimHei"), FontKind::Sans},
        {QStringLiteral("微软雅黑"), FontKind::Sans},
        {QStringLiteral("Microsoft YaHei"), FontKind::Sans},
        {QStringLiteral("Tahoma"), FontKind::Sans},
    };
    return aliases;
}

QStringList familiesOfKind(FontKind kind)
{
    switch (kind) {
    case FontKind::Song:
        return {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN")};
    case FontKind::Kai:
        return {QStringLiteral("AR PL UKai CN")};
    case FontKind::Sans:
        return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
    }
    return {};
}

namespace {

// Installed family -> its inked copy, for the families that have one.
QHash<QString, QString>& inkedCopies()
{
    // Filled only by mapFontFamilies; until then it is empty and each family stands for itself.
    static QHash<QString, QString> copies;
    return copies;
}

// What draws the characters that the families of a kind lack, closest in style first.
QStringList coverageFamilies(FontKind kind)
{
    const QString serif = QStringLiteral("Noto Serif CJK SC");
    const QString sans = QStringLiteral("Noto Sans CJK SC");
    return kind == FontKind::Sans ? QStringList{sans, serif} : QStringList{serif, sans};
}

} // namespace

// For Song before any copy exists: Noto Serif CJK SC, AR PL UMing CN, then Noto Sans CJK SC, the
// serif coverage font not repeated; with a copy of AR PL UMing CN, "AR PL UMing CN QY" takes that
// place.
QStringList preferredFamilies(FontKind kind)
{
    QStringList families;
    for (const QString& family : familiesOfKind(kind))
        families.append(inkedCopies().value(family, family));
    for (const QString& family : coverageFamilies(kind))
        if (!families.contains(family))
            families.append(family);
    return families;
}

QByteArray fontconfigRules()
{
    QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                 "<fontconfig>\n");
    for (const FamilyAlias& alias : familyAliases()) {
        // The mapped family and each preferred family are escaped for XML.
        xml += QStringLiteral("  <alias binding=\"same\">\n    <family>%1</family>\n    <prefer>").arg(alias.family.toHtmlEscaped());
        for (const QString& family : preferredFamilies(alias.kind))
            xml += QStringLiteral("<family>%1</family>").arg(family.toHtmlEscaped());
        xml += QStringLiteral("</prefer>\n  </alias>\n");
    }
    xml += QStringLiteral("</fontconfig>\n");
    return xml.toUtf8();
}

bool mapFontFamilies(QString* error)
{
    QStringList problems;
    for (const FontKind kind : {FontKind::Song, FontKind::Kai, FontKind::Sans}) {
        for (const QString& family : familiesOfKind(kind)) {
            // A family that got a copy in an earlier call is not copied again.
            if (inkedCopies().contains(family))
                continue;
            QString problem;
            const QString copy = inkedFamily(family, inkedFontsCacheDir(), &problem);
            // An empty copy with no problem (family not installed, or nothing blank in it) is not
            // a failure.
            if (!copy.isEmpty())
                inkedCopies().insert(family, copy);
            else if (!problem.isEmpty())
                problems.append(family + QStringLiteral(": ") + problem);
        }
    }
    for (const FamilyAlias& alias : familyAliases()) {
        // Removing first keeps a second call from stacking the same substitutions.
        QFont::removeSubstitutions(alias.family);
        QFont::insertSubstitutions(alias.family, preferredFamilies(alias.kind));
    }

    FcConfig* config = FcConfigGetCurrent();
    const QByteArray rules = fontconfigRules();
    if (!config)
        problems.append(QStringLiteral("fontconfig has no configuration"));
    else if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules.constData()), FcTrue))
        problems.append(QStringLiteral("fontconfig refused the font family rules"));
    if (error)
        *error = problems.join(QStringLiteral("; "));
    return problems.isEmpty();
}

} // namespace platform
