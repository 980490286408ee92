#pragma once
// The window limit (the Tag of the menu item WindowsMax): how the typed answer is taken and how the
// item shows the number.
#include <QString>
#include <optional>

namespace shell {

inline constexpr int kDefaultWindowLimit = 4;

// A whole number of 0 or more (0: every unpinned window closes when the next note opens); nullopt for
// anything else (text that is no number, negatives, numbers too long for an int).
std::optional<int> parseWindowLimit(const QString& answer);

// The part of the caption before the first ":", then ": " and the number ("几窗: 4" -> "几窗: 6").
QString windowLimitCaption(const QString& caption, int limit);

} // namespace shell
