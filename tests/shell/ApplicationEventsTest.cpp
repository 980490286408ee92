#include "shell/ApplicationEvents.h"
#include "shell/ExceptionBox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Lets the event loop wait once, as the main loop does when it has nothing to do.
void idleOnce()
{
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(IdleHandler, RunsOnceAtAnIdleMomentAndNeverFromAPump)
{
    shell::ApplicationEvents events;
    int runs = 0;
    events.setOnIdle("StartupIdleHandler", [&] { ++runs; });
    QCoreApplication::processEvents(); // a plain pump runs no idle handler
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(events.onIdleName(), "StartupIdleHandler");
    idleOnce();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(events.onIdleName().isEmpty());
    idleOnce();
    EXPECT_EQ(runs, 1);
}

TEST(IdleHandler, OneInstalledWhileAnotherRunsIsKept)
{
    shell::ApplicationEvents events;
    QStringList order;
    events.setOnIdle("StartupIdleHandler", [&] {
        order << "startup";
        // A note window is destroyed inside a nested loop of the running handler.
        events.setOnIdle("NoteClosedIdleHandler", [&] { order << "note closed"; });
        idleOnce(); // the nested loop does not run the new handler while this one runs
        order << "startup end";
    });
    idleOnce();
    EXPECT_EQ(order, (QStringList{"startup", "startup end"}));
    EXPECT_EQ(events.onIdleName(), "NoteClosedIdleHandler");
    idleOnce();
    EXPECT_EQ(order, (QStringList{"startup", "startup end", "note closed"}));
    EXPECT_TRUE(events.onIdleName().isEmpty());
}

TEST(IdleHandler, AnErrorEndsTheHandlerAndClearsTheSlot)
{
    QStringList shown;
    shell::setExceptionBoxHandler([&](const QString& message) { shown << message; });
    shell::ApplicationEvents events;
    events.setOnIdle("Failing", [] { throw std::runtime_error("boom"); });
    idleOnce();
    EXPECT_TRUE(events.onIdleName().isEmpty());
    EXPECT_EQ(shown, QStringList{"boom"});
    shell::setExceptionBoxHandler({});
}

} // namespace
