#include "search/MThread.h"

#include "platform/core/Component.h"
#include "search/MergePass.h"
#include "storage/MainPaths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <utility>

namespace search {

namespace {

constexpr int kClosingTag = 100;

std::atomic<bool> g_closingSet{false}; // SetClosing
std::atomic<bool> g_closingTag{false}; // the watched Tag of EXEClose

// The worker's shared state, guarded by mutex.
struct Worker {
    QMutex mutex;
    QWaitCondition idle;
    bool requested = false; // a start waits for the next listing
    bool running = false;   // the thread is in its loop (or about to enter it)
    QString backupDir;      // copied at each start
    int passes = 0;
    std::function<void(const QStringList&)> listedHook;
    std::function<void(const QString&)> mergedHook;
    std::function<void()> firstPassStep; // taken by the next pass
    std::unique_ptr<MThread> thread;

    ~Worker()
    {
        // A pass must not outlive the program's statics: stop it and wait.
        g_closingSet = true;
        if (thread)
            thread->wait();
    }
};

Worker& worker()
{
    static Worker w;
    return w;
}

const QString kWatchName = QStringLiteral("searchClosingWatch");

class ClosingWatch : public QObject {
public:
    explicit ClosingWatch(QObject* action) : QObject(action)
    {
        setObjectName(kWatchName);
        update(action);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange)
            update(watched);
        return false;
    }

private:
    static void update(QObject* action) { g_closingTag = platform::tag(action) == kClosingTag; }
};

} // namespace

void SetClosing(bool closing) { g_closingSet = closing; }

bool IsClosing() { return g_closingSet || g_closingTag; }

void watchClosingFlag(QObject* exeClose)
{
    if (!exeClose || exeClose->findChild<QObject*>(kWatchName, Qt::FindDirectChildrenOnly))
        return;
    exeClose->installEventFilter(new ClosingWatch(exeClose));
}

void StartMThread() { StartMThread(storage::mainPaths().backupDir); }

void StartMThread(const QString& backupDir)
{
    Worker& w = worker();
    QMutexLocker lock(&w.mutex);
    w.backupDir = backupDir;
    w.requested = true;
    if (w.running)
        return; // folded into a rerun of the running worker
    if (!w.thread)
        w.thread = std::make_unique<MThread>();
    // The thread left its loop (running is false) and is only returning: let it finish first.
    w.thread->wait();
    w.running = true;
    w.thread->start(QThread::NormalPriority);
}

QThread* mThread()
{
    Worker& w = worker();
    QMutexLocker lock(&w.mutex);
    if (!w.thread)
        w.thread = std::make_unique<MThread>();
    return w.thread.get();
}

void JoinMThread()
{
    Worker& w = worker();
    QMutexLocker lock(&w.mutex);
    while (w.running)
        w.idle.wait(&w.mutex);
    if (w.thread) {
        lock.unlock();
        w.thread->wait();
    }
}

bool StopMThread(std::chrono::milliseconds limit)
{
    Worker& w = worker();
    const QDeadlineTimer deadline(limit);
    QMutexLocker lock(&w.mutex);
    if (w.thread)
        w.thread->requestInterruption();
    while (w.running)
        if (!w.idle.wait(&w.mutex, deadline))
            return !w.running;
    if (w.thread) {
        lock.unlock();
        return w.thread->wait(deadline);
    }
    return true;
}

bool MThreadBusy()
{
    Worker& w = worker();
    QMutexLocker lock(&w.mutex);
    return w.running;
}

int MThreadPassCount()
{
    Worker& w = worker();
    QMutexLocker lock(&w.mutex);
    return w.passes;
}

void setMThreadListedHook(std::function<void(const QStringList&)> hook)
{
    Worker& w = worker();
    QMutexLocker lock(&w.mutex);
    w.listedHook = std::move(hook);
}

void setMThreadMergedHook(std::function<void(const QString&)> hook)
{
    Worker& w = worker();
    QMutexLocker lock(&w.mutex);
    w.mergedHook = std::move(hook);
}

void setFirstPassStep(std::function<void()> step)
{
    Worker& w = worker();
    QMutexLocker lock(&w.mutex);
    w.firstPassStep = std::move(step);
}

MThread::MThread(QObject* parent) : QThread(parent)
{
    setObjectName(QStringLiteral("Thread1"));
}

MThread::~MThread() { wait(); }

void MThread::run()
{
    Worker& w = worker();
    for (;;) {
        QString folder;
        MergePass::Hooks hooks;
        std::function<void()> firstStep;
        {
            QMutexLocker lock(&w.mutex);
            if (!w.requested || IsClosing() || isInterruptionRequested()) {
                w.requested = false;
                w.running = false;
                w.idle.wakeAll();
                return;
            }
            // Cleared before the folder is listed: a start from now on asks for one more pass.
            w.requested = false;
            folder = w.backupDir;
            hooks.listed = w.listedHook;
            hooks.merged = w.mergedHook;
            firstStep = std::exchange(w.firstPassStep, {});
        }
        if (firstStep) {
            try {
                firstStep();
            } catch (...) {
                // Left for the next run; the pass goes on.
            }
        }
        MergePass(folder, [] { return IsClosing() || QThread::currentThread()->isInterruptionRequested(); },
                  std::move(hooks))
            .run();
        QMutexLocker lock(&w.mutex);
        ++w.passes;
    }
}

} // namespace search
