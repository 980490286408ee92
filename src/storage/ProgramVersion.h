#pragma once
// The program's version text and product name as they appear in titles and in the settings' version mark.

namespace storage {

inline constexpr char kVersionText[] = "V21.03";
// Put between the title label's caption and the version in the application title.
inline constexpr char kProductTag[] = "(Quillory) ";

} // namespace storage
