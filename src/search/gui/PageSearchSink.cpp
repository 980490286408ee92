/*
 * Feeds hits into the result tree and decides when a running search stops. Each row added counts
 * as work. A timer measures time since the last event run, and waiting events run once
 * pumpInterval milliseconds have passed. That event run is how a Stop click gets to set the
 * button's Tag.
 */
#include "search/gui/PageSearchSink.h"

#include "platform/core/Component.h"
#include "platform/tree/VirtualTree.h"
#include "search/MThread.h"
#include "search/gui/AddSearchHit.h"
#include "storage/MainForm.h"

#include <QCoreApplication>

namespace search {

namespace {

constexpr int kClosingTag = 100;
// Shared by every sink, so setPumpInterval changes it for all of them at once.
int pumpInterval = PageSearchSink::kPumpInterval;

} // namespace

// For example, -5 restores 40, and 0 makes every working call run the events.
void PageSearchSink::setPumpInterval(int milliseconds) { pumpInterval = milliseconds < 0 ? kPumpInterval : milliseconds; }

PageSearchSink::PageSearchSink(platform::VirtualTree* resultTree, QObject* stopButton)
    : m_tree(resultTree), m_stop(stopButton), m_close(storage::mainComponent<QObject>("EXEClose"))
{
    m_sincePump.start();
}

void PageSearchSink::addHit(const SearchHit& hit)
{
    AddSearchHit(m_tree.data(), hit.xid, hit.id, hit.lx, hit.cap, hit.imgIn, hit.kind);
    working();
}

bool PageSearchSink::stopRequested()
{
    // The tree or the Stop button having been destroyed (the QPointer is null) stops the search.
    if (!m_tree || !m_stop)
        return true;
    if (platform::tag(m_stop) != 0)
        return true;
    // Closing also stops the search when EXEClose's Tag is 100; a missing EXEClose does not stop
    // it.
    return IsClosing() || (m_close && platform::tag(m_close) == kClosingTag);
}

void PageSearchSink::working()
{
    if (m_sincePump.elapsed() >= pumpInterval)
        pumpEvents();
}

void PageSearchSink::pumpEvents()
{
    QCoreApplication::processEvents();
    m_sincePump.restart();
}

} // namespace search
