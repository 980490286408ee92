#pragma once
// The search page's side of a running search: rows go to the result tree, the stop flag is the Tag of the
// Stop button, and waiting events run every few tens of milliseconds of work, rows or none, so that Stop
// and the window stay responsive while a long list fills without a repaint per row. The stop test still
// comes before every row: no row follows the event run that delivered a Stop. The search also stops when
// the program starts closing or the page's widgets go away meanwhile.
#include "search/SearchSink.h"

#include <QElapsedTimer>
#include <QPointer>

class QObject;

namespace platform {
class VirtualTree;
}

namespace search {

class PageSearchSink : public SearchSink {
public:
    PageSearchSink(platform::VirtualTree* resultTree, QObject* stopButton);

    void addHit(const SearchHit& hit) override;
    bool stopRequested() override;
    // Lets the waiting events run once the interval has passed since they last ran.
    void working() override;

    // Lets the waiting events run now.
    void pumpEvents();

    // How long the search may work without letting events run (milliseconds).
    static constexpr int kPumpInterval = 40;
    // Tests: 0 lets the events run after every row and node; a negative value restores kPumpInterval.
    static void setPumpInterval(int milliseconds);

private:
    QPointer<platform::VirtualTree> m_tree;
    QPointer<QObject> m_stop;
    QPointer<QObject> m_close; // EXEClose
    QElapsedTimer m_sincePump;
};

} // namespace search
