/*
 * Builds and reads the kind record kept in a hit row's ModifyTime, and maps each known kind to its
 * message key.
 */
#include "search/HitKind.h"

#include "storage/RecordField.h"

namespace search {

QString hitKindRecord(const QString& kind) { return kind + QStringLiteral("|||||||"); }

QString hitKindOf(const QString& modifyTime)
{
    return storage::RecordField(QStringLiteral("|"), modifyTime, 1, QStringLiteral("NULL"));
}

std::optional<storage::SettingKey> hitKindMessage(const QString& kind)
{
    // Kinds are compared as Latin-1 text; any other string, the empty one included, gives nullopt.
    if (kind == QLatin1String(HitKind::TreeBQ))
        return storage::lang::MZBQ;
    if (kind == QLatin1String(HitKind::TreeShouCang))
        return storage::lang::MZShouCang;
    if (kind == QLatin1String(HitKind::Library))
        return storage::lang::MZxKU;
    if (kind == QLatin1String(HitKind::Title))
        return storage::lang::MZxBJ;
    if (kind == QLatin1String(HitKind::Text))
        return storage::lang::MZxBJx;
    return std::nullopt;
}

} // namespace search
