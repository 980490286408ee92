#pragma once
// The note-book's application object: an error that escapes an event handler is shown in the
// exception box and the program goes on, as the class library does.
#include <QApplication>

namespace shell {

class NoteBookApplication : public QApplication {
    Q_OBJECT
public:
    NoteBookApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace shell
