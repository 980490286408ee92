// How the main window ends: the closing flag, every modified note saved without a question, the note to
// reopen remembered, and no merge pass or tab rebuild after the close query.
#include "ShellFixture.h"

#include "shell/ApplicationEvents.h"
#include "shell/Shutdown.h"
#include "shell/MainWindowUi.h"

#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "platform/core/Component.h"
#include "storage/MainPaths.h"

#include <QFile>
#include <QSignalSpy>

namespace {

using shtest::ShellFixture;

class Closing : public ShellFixture {};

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
    open();
    window->showCentred();
    openNote("first", "100000000000000001", "<HTML><BODY>first</BODY></HTML>");
    QSignalSpy closed(&window->shutdown(), &shell::Shutdown::closed);
    {
        const editor::NoteWindowOpening opening;
        shell::Shutdown::closeWhenSettled(window.get());
        idle(200);
        EXPECT_EQ(closed.count(), 0);
        EXPECT_TRUE(window->isVisible());
    }
    ASSERT_TRUE(closed.count() == 1 || closed.wait(2000));
    EXPECT_EQ(setting("SET", "L1"), "111111111111111111[!|3~100000000000000001");
}

} // namespace
