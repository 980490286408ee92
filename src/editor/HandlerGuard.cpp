/*
 * Runs a command handler inside a try block and shows the message of any exception that escapes
 * it.
 */
#include "editor/HandlerGuard.h"

#include "storage/gui/Dialogs.h"

#include <exception>

namespace editor {

bool runGuarded(const std::function<void()>& handler)
{
    QString message;
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
    }
    // An exception not derived from std::exception leaves the message empty, and ShowInfo still
    // gets called with it.
    storage::ShowInfo(message);
    return false;
}

} // namespace editor
