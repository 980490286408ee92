#include "platform/desktop/FontFamilies.h"

#include <QFont>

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

QByteArray fontconfigRules()
{
    QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                 "<fontconfig>\n");
    for (const FamilyAlias& alias : familyAliases()) {
        xml += QStringLiteral("  <alias binding=\"same\">\n    <family>%1</family>\n    <prefer>").arg(alias.family.toHtmlEscaped());
        for (const QString& family : familiesOfKind(alias.kind))
            xml += QStringLiteral("<family>%1</family>").arg(family.toHtmlEscaped());
        xml += QStringLiteral("</prefer>\n  </alias>\n");
    }
    xml += QStringLiteral("</fontconfig>\n");
    return xml.toUtf8();
}

bool mapFontFamilies(QString* error)
{
    for (const FamilyAlias& alias : familyAliases())
        QFont::insertSubstitutions(alias.family, familiesOfKind(alias.kind));

    FcConfig* config = FcConfigGetCurrent();
    const QByteArray rules = fontconfigRules();
    if (config && FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules.constData()), FcTrue))
        return true;
    if (error)
        *error = config ? QStringLiteral("fontconfig refused the font family rules")
                        : QStringLiteral("fontconfig has no configuration");
    return false;
}

} // namespace platform
