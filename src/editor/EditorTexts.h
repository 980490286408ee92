#pragma once
// Language texts of the note editor that the shared table does not hold (section MSG of CN.LNN).
#include "storage/SettingKeys.h"

namespace editor::texts {

inline constexpr storage::SettingKey SaveFailed{storage::lang::kMsg, "SaveFailed"};           // + note list
inline constexpr storage::SettingKey SaveFailedClose{storage::lang::kMsg, "SaveFailedClose"}; // yes/no
inline constexpr storage::SettingKey SaveFailedExit{storage::lang::kMsg, "SaveFailedExit"};   // yes/no
inline constexpr storage::SettingKey PageNotRead{storage::lang::kMsg, "PageNotRead"};
inline constexpr storage::SettingKey SchemeNameInvalid{storage::lang::kMsg, "SchemeNameInvalid"};
inline constexpr storage::SettingKey SchemeTextRefused{storage::lang::kMsg, "SchemeTextRefused"}; // + text
inline constexpr storage::SettingKey FileNotRead{storage::lang::kMsg, "FileNotRead"};         // + path

} // namespace editor::texts
