#pragma once
// How the note-book ends: every close request (the tray's Close, the close button's right click, a close
// request from another program, the end of the desktop session, SIGTERM) runs the main window's normal
// close: the closing flag, the silent save of every modified note, the end of the event loop; then the
// window is destroyed after the merge worker has stopped.
#include <QObject>

class QCloseEvent;
class QSocketNotifier;
class TZI2020Main;

namespace shell {

class Shutdown : public QObject {
    Q_OBJECT
public:
    explicit Shutdown(TZI2020Main& window);
    ~Shutdown() override;

    void bind(); // the desktop session's end

    // The main window's close: FormCloseQuery, then FormClose; the loop ends unless a note could not be
    // saved and the user chose to stay.
    void closeEvent(QCloseEvent* event);
    // Before the main window is freed: the merge worker is joined, then the last events are handled.
    void FormDestroy();

    // SIGTERM, SIGINT and SIGHUP close the main window the normal way (from the event loop).
    static void installSignalHandlers(TZI2020Main* window);
    // A close request from outside the program (a signal, another program): closes the window once no
    // note window is being opened.
    static void closeWhenSettled(TZI2020Main* window);

signals:
    void closed(); // the main window has closed: the program's loop ends

private:
    TZI2020Main& w;
    bool m_closed = false;
};

} // namespace shell
