#pragma once
// How the note-book ends: every close request (the tray's Close, the close button's right click, a close
// request from another program, the end of the desktop session, SIGTERM) runs the main window's normal
// close: the closing flag, the silent save of every modified note, the end of the event loop; then the
// window is destroyed after the merge worker has stopped, or a few seconds after it was asked to. Every
// wait on that path has a limit after which the close goes on.
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class QCloseEvent;
class QWidget;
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
    // Before the main window is freed: the merge worker is asked to stop and waited for a few seconds at
    // most, then the last events are handled.
    void FormDestroy();
    // After the main window is freed, before the program's teardown: when a merge pass is still running
    // (held up by the disk), ends the process at once without it.
    static void endIfMergePassLeft();

    // SIGTERM, SIGINT and SIGHUP close the main window the normal way (from the event loop).
    static void installSignalHandlers(TZI2020Main* window);
    // A close request from outside the program (a signal, another program, the session's end): closes
    // the window once no note window is being opened, or after settleLimit() all the same (the window
    // being opened is then left out). No one may be there to answer: a box the close shows (notes that
    // could not be saved, an error) is answered "yes" or "OK" after questionLimit(), its text written
    // to stderr.
    static void closeWhenSettled(TZI2020Main* window);
    static void setSettleLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds settleLimit();
    static void setQuestionLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds questionLimit();

signals:
    void closed(); // the main window has closed: the program's loop ends

private:
    static void closeWhenSettled(TZI2020Main* window, QDeadlineTimer deadline);
    void answerUnansweredQuestion();

    TZI2020Main& w;
    bool m_closed = false;
    bool m_inClose = false;
    bool m_unattended = false; // the close under way came from outside
    QTimer m_questionWatch;    // looks for a question of that close left unanswered
    QPointer<QWidget> m_question;
    QDeadlineTimer m_questionDeadline;
};

} // namespace shell
