#include "shell/NoteBookApplication.h"

#include "shell/ExceptionBox.h"

namespace shell {

NoteBookApplication::NoteBookApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // No display name: the desktop would append it to every window title.
    setApplicationName(QStringLiteral("quillory"));
}

bool NoteBookApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showExceptionBox(currentExceptionMessage());
        return true;
    }
}

} // namespace shell
