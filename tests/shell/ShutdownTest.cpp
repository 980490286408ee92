// How the main window ends: the closing flag, every modified note saved without a question, the note to
// reopen remembered, and no merge pass or tab rebuild after the close query.
#include "ShellFixture.h"

#include "shell/ApplicationEvents.h"
#include "shell/Shutdown.h"
#include "shell/MainWindowUi.h"

#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "platform/core/Component.h"
#include "platform/browser/NoteBrowser.h"
#include "storage/MainPaths.h"
#include "storage/gui/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <chrono>
#include <csignal>
#include <functional>
#include <new>

namespace {

using namespace std::chrono_literals;
using shtest::ShellFixture;

// The desktop session's end as the session manager starts it. The handler takes no notice of the manager,
// which a program cannot make itself: the signal gets storage of the right size.
void endTheSession()
{
    alignas(QSessionManager) unsigned char manager[sizeof(QSessionManager)] = {};
    emit qApp->commitDataRequest(*std::launder(reinterpret_cast<QSessionManager*>(manager)));
}

class Closing : public ShellFixture {
protected:
    void TearDown() override
    {
        shell::Shutdown::setSettleLimit(settleLimit);
        shell::Shutdown::setQuestionLimit(questionLimit);
        ShellFixture::TearDown();
    }
    // A close asked while a note window is being opened happens only once the window stands, and then
    // remembers the open note.
    void expectTheCloseWaitsForAWindowBeingOpened(const std::function<void()>& askToClose)
    {
        open();
        window->showCentred();
        openNote("first", "100000000000000001", "<HTML><BODY>first</BODY></HTML>");
        QSignalSpy closed(&window->shutdown(), &shell::Shutdown::closed);
        {
            const editor::NoteWindowOpening opening;
            askToClose();
            idle(200);
            EXPECT_EQ(closed.count(), 0);
            EXPECT_TRUE(window->isVisible());
        }
        ASSERT_TRUE(closed.count() == 1 || closed.wait(2000));
        EXPECT_EQ(setting("SET", "L1"), "111111111111111111[!|3~100000000000000001");
    }

    const std::chrono::milliseconds settleLimit = shell::Shutdown::settleLimit();
    const std::chrono::milliseconds questionLimit = shell::Shutdown::questionLimit();
};

// A renderer stopped with SIGSTOP until the guard goes (or resume() is called): its page answers nothing.
class StoppedRenderer {
public:
    explicit StoppedRenderer(TTXT1* note) : m_pid(note->Browser->view()->page()->renderProcessPid())
    {
        if (m_pid > 0)
            ::kill(pid_t(m_pid), SIGSTOP);
    }
    ~StoppedRenderer() { resume(); }
    void resume()
    {
        if (m_pid > 0)
            ::kill(pid_t(m_pid), SIGCONT);
        m_pid = 0;
    }
    bool stopped() const { return m_pid > 0; }

private:
    qint64 m_pid;
};


TEST_F(Closing, ModifiedNotesAreSavedSilentlyAndTheFirstIsRemembered)
{
    open();
    window->showCentred();
    TTXT1* older = openNote("older", "100000000000000001", "<HTML><BODY>older text</BODY></HTML>");
    TTXT1* newer = openNote("newer", "100000000000000002", "<HTML><BODY>newer text</BODY></HTML>");
    older->IsModified = true;
    newer->IsModified = true;
    const int shown = int(boxes.size());
    QSignalSpy closed(&window->shutdown(), &shell::Shutdown::closed);
    window->close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(platform::tag(window->ui().EXEClose), 100);
    EXPECT_EQ(boxes.size(), shown); // no question, no report
    EXPECT_TRUE(QFile::exists(file("QYSystem/KuData/100000000000000001.KUU")));
    EXPECT_TRUE(QFile::exists(file("QYSystem/KuData/100000000000000002.KUU")));
    EXPECT_EQ(setting("SET", "L1"), "111111111111111111[!|3~100000000000000002");
    EXPECT_FALSE(older->IsModified);
    EXPECT_FALSE(newer->IsModified);

    // After the close query no window's destruction asks for a tab rebuild.
    window->ApplicationEvents1->clearOnIdle();
    delete older;
    idle();
    EXPECT_TRUE(window->ApplicationEvents1->onIdleName().isEmpty());
    window.reset(); // the window and its note windows go; nothing is asked
    EXPECT_EQ(boxes.size(), shown);
}

TEST_F(Closing, EveryCloseRequestTakesTheSamePath)
{
    open();
    window->showCentred();
    QSignalSpy closed(&window->shutdown(), &shell::Shutdown::closed);
    window->ui().EXEClose->trigger();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(window->isVisible());
    window->close(); // a second request changes nothing more
    EXPECT_EQ(closed.count(), 1);
}

// A close from outside the program (a signal, another program) that comes while a note window is being
// opened, its browser waiting in a nested loop, waits until the window stands: it never meets a half-made
// window, whose empty id would be remembered as the note to reopen.
TEST_F(Closing, ACloseFromOutsideWaitsForANoteWindowBeingOpened)
{
    expectTheCloseWaitsForAWindowBeingOpened([this] { shell::Shutdown::closeWhenSettled(window.get()); });
}

// The end of the desktop session takes the same path.
TEST_F(Closing, TheSessionsEndWaitsForANoteWindowBeingOpened)
{
    expectTheCloseWaitsForAWindowBeingOpened(&endTheSession);
}

// A note window whose page never finishes loading (its renderer stopped) holds a close from outside only
// up to the limit: the close then goes on while the page is still waited for, and the window being opened
// (no note in it yet) is left out of what the close remembers.
TEST_F(Closing, ACloseFromOutsideGoesOnWhenTheNotePageNeverLoads)
{
    open();
    window->showCentred();
    openNote("first", "100000000000000001", "<HTML><BODY>first</BODY></HTML>");
    TTXT1* opening = openNote("opening", "100000000000000002", "<HTML><BODY>opening</BODY></HTML>");
    opening->ID.clear(); // as the opener's new window is while its blank page loads
    shell::Shutdown::setSettleLimit(1s);
    QSignalSpy closed(&window->shutdown(), &shell::Shutdown::closed);
    StoppedRenderer renderer(opening);
    ASSERT_TRUE(renderer.stopped());
    // The close resumes the renderer: the page then loads, which it does only if the close came first.
    QObject::connect(&window->shutdown(), &shell::Shutdown::closed, [&renderer] { renderer.resume(); });
    bool loaded = false;
    {
        const editor::NoteWindowOpening mark;
        shell::Shutdown::closeWhenSettled(window.get());
        opening->Browser->setCallTimeout(60s);
        loaded = opening->Browser->navigateBlank();
    }
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(setting("SET", "L1"), "111111111111111111[!|3~100000000000000001");
}

// No one may be there to answer the question a close from outside asks (notes that could not be saved):
// after its limit it is answered "yes" and the program ends; a close asked at the desktop waits.
TEST_F(Closing, TheQuestionOfACloseFromOutsideIsAnsweredAfterItsLimit)
{
    open();
    window->showCentred();
    TTXT1* bad = openNote("bad", "x", "<HTML><BODY>bad</BODY></HTML>");
    bad->IsModified = true;
    shell::Shutdown::setQuestionLimit(1s);
    storage::setDialogScript({}); // the boxes wait for a person
    // A box still up after a while is answered "no", as a person might: the program then stays.
    auto answerNo = [this](int afterMs) {
        QTimer::singleShot(afterMs, window.get(), [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
    };
    QSignalSpy closed(&window->shutdown(), &shell::Shutdown::closed);

    answerNo(3000);
    window->close(); // asked at the desktop: waits for the answer
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(window->isVisible());

    answerNo(20000);
    shell::Shutdown::closeWhenSettled(window.get());
    EXPECT_TRUE(closed.count() == 1 || closed.wait(30000));
}

} // namespace
