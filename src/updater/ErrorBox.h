#pragma once
// Every message box of the updater goes through showErrorBox. Non-interactive runs never block on one:
//   ORVANESOFTUP_MESSAGE_LOG=<file>  the box is appended to that file as "title<TAB>message" instead;
//   QUILLORY_NO_DIALOGS, or the offscreen platform: the box goes to the standard error output.
// Tests may also take the boxes themselves with setErrorBoxHook.
#include <QString>
#include <functional>

class QWidget;

namespace updater {

using ErrorBoxHook = std::function<void(const QString& title, const QString& message)>;

void showErrorBox(QWidget* owner, const QString& title, const QString& message);
void setErrorBoxHook(ErrorBoxHook hook); // empty: back to the normal boxes

} // namespace updater
