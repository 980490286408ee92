#pragma once
// The boundary of a command handler: an error that escapes the handler ends it there and its message is
// shown in the program's message box.
#include <functional>

namespace editor {

// Runs the handler; false when an error ended it.
bool runGuarded(const std::function<void()>& handler);

} // namespace editor
