#pragma once
// HitKind: what a search-result row stands for, kept in the row's ModifyTime as a "|" record whose field 1
// is the kind, followed by seven bars ("xBJ|||||||").
#include "storage/SettingKeys.h"

#include <QString>
#include <optional>

namespace search {

namespace HitKind {
inline constexpr char TreeBQ[] = "TreeBQ";             // a tag entry whose title matched
inline constexpr char TreeShouCang[] = "TreeShouCang"; // a favourite whose title matched
inline constexpr char Library[] = "xKU";               // a note of a library whose name matched
inline constexpr char Title[] = "xBJ";                 // a note whose title matched
inline constexpr char Text[] = "xBJx";                 // a note whose text matched
} // namespace HitKind

// kind + "|||||||".
QString hitKindRecord(const QString& kind);
// Field 1 of the record split at "|".
QString hitKindOf(const QString& modifyTime);
// The language text under [MSG] that tells where a hit of this kind was found; nullopt for other kinds.
std::optional<storage::SettingKey> hitKindMessage(const QString& kind);

} // namespace search
