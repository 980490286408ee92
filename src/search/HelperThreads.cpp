/*
 * Shares one piece of work between the calling thread and a process-wide pool, sized once to the
 * ideal thread count. Helpers hold only a reference to the work, so runOnHelpers returns only
 * after each helper has ended or been taken back unstarted.
 */
#include "search/HelperThreads.h"

#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace search {

namespace {

QThreadPool& helperPool()
{
    static QThreadPool pool;
    static std::once_flag sized;
    std::call_once(sized, [] { pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount())); });
    return pool;
}

class Helper : public QRunnable {
public:
    // Not auto-deleted: runOnHelpers owns each helper and frees it only after the wait.
    explicit Helper(const std::function<void()>& work) : m_work(work) { setAutoDelete(false); }
    void run() override
    {
        m_work();
        m_done.set_value();
    }
    std::future<void> done() { return m_done.get_future(); }

private:
    const std::function<void()>& m_work;
    std::promise<void> m_done;
};

} // namespace

void runOnHelpers(const std::function<void()>& work, int threads)
{
    std::vector<std::unique_ptr<Helper>> helpers;
    std::vector<std::future<void>> done;
    for (int t = 1; t < threads; ++t) {
        helpers.push_back(std::make_unique<Helper>(work));
        done.push_back(helpers.back()->done());
        helperPool().start(helpers.back().get());
    }
    work();
    // A helper taken back never ran and its promise stays unset, so only helpers that started are
    // waited for.
    for (size_t h = 0; h < helpers.size(); ++h)
        if (!helperPool().tryTake(helpers[h].get()))
            done[h].wait();
}

} // namespace search
