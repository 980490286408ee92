// The start's last step: the note remembered at the last exit opens only once the main window has been
// painted, whichever comes first on the desktop, the first idle moment or the first paint.
#include "ShellFixture.h"

#include "shell/ApplicationEvents.h"

#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "search/MThread.h"

#include <QApplication>
#include <QEvent>

namespace {

using shtest::ShellFixture;

// Whether a note window was open when any part of the main window was first painted.
class PaintProbe : public QObject {
public:
    explicit PaintProbe(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintProbe() override { qApp->removeEventFilter(this); }
    bool painted = false;
    bool noteOpenAtFirstPaint = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window) {
            painted = true;
            noteOpenAtFirstPaint = !editor::noteWindows().isEmpty();
        }
        return false;
    }

private:
    QWidget* m_window;
};

class StartUp : public ShellFixture {};

TEST_F(StartUp, TheLastNoteOpensAfterTheWindowWasFirstPainted)
{
    for (const bool idleBeforePaint : {true, false}) {
        TZI2020Main& w = open(true); // a first run: its first note is the one to reopen
        ASSERT_NE(setting("SET", "L1"), "<missing>");
        PaintProbe probe(&w);
        w.showCentred();
        if (idleBeforePaint) // as on a desktop whose first expose comes after the loop's first wait
            w.ApplicationEvents1->runIdle();
        EXPECT_TRUE(w.ApplicationEvents1->onIdleName().isEmpty() || !idleBeforePaint);
        EXPECT_TRUE(editor::noteWindows().isEmpty()) << idleBeforePaint;
        idle(300);
        EXPECT_TRUE(probe.painted) << idleBeforePaint;
        EXPECT_FALSE(probe.noteOpenAtFirstPaint) << idleBeforePaint;
        ASSERT_EQ(editor::noteWindows().size(), 1) << idleBeforePaint;
        EXPECT_TRUE(editor::noteWindows().first()->isMaximized());
        // A later idle moment does not open it again.
        idle(100);
        EXPECT_EQ(editor::noteWindows().size(), 1);
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        window.reset();
        idle(10);
    }
}

} // namespace

namespace {

// Whoever starts a worker pass (the tab strip, the start, an import), the main window's field names the
// worker that runs it.
class WorkerField : public ShellFixture {};

TEST_F(WorkerField, AStartedPassIsRecordedInWorkerThread)
{
    TZI2020Main& w = open();
    search::JoinMThread();
    w.WorkerThread = nullptr;
    search::StartMThread();
    search::JoinMThread();
    idle();
    ASSERT_NE(w.WorkerThread, nullptr);
    EXPECT_EQ(w.WorkerThread, search::mThread());
}

} // namespace
