#pragma once
// One run of the updater: the forms of its command line carried out on its window. FormCreate runs while
// the window is made (the notice fetch and the plain download end there); the first tick of Timer1 runs
// the install-and-launch form or the update check. A close asked for while a step runs ends a running
// download at once (and keeps any other from starting); the close takes effect when the step has returned. An error that escapes a step is shown in an error box; when the window is hidden
// at that moment the run ends, so that no hidden updater keeps its lock.
#include "PackageInstall.h"
#include "UpdateCheck.h"
#include "UpdaterContext.h"
#include "UpdaterSteps.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace updater {

class UpdaterView;

class UpdaterController : public QObject {
    Q_OBJECT
public:
    UpdaterController(UpdaterContext context, UpdaterView& view, QObject* parent = nullptr);

    void FormCreate();
    void Timer1Timer();
    // A close from the user or from a close request: at once, or when the running step has returned.
    void requestClose();
    // FormClose: the window is closing. A package is open only inside a step, and a close waits for the
    // step to return, so no archive is ever closed under a running extraction.
    void FormClose();

    bool ended() const { return m_ended; }
    bool busy() const { return m_busy; }
    QTimer& timer() { return m_timer1; }
    const UpdaterContext& context() const { return m_context; }
    PackageInstall& install() { return m_install; }

private:
    void end();
    void recoverInterruptedInstalls();
    void runGuarded(const std::function<void()>& step);
    void fetchNotice(bool& handled);
    void plainDownload();

    UpdaterContext m_context;
    UpdaterView& m_view;
    UpdaterSteps m_steps;
    PackageInstall m_install;
    UpdateCheck m_check;
    QTimer m_timer1;
    bool m_busy = false;
    bool m_closeRequested = false;
    bool m_endAfterStep = false; // the running step ends the run whatever its outcome
    bool m_ended = false;
};

} // namespace updater
