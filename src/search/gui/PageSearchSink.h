#pragma once
// The search page's side of a running search: rows go to the result tree, the stop flag is the Tag of the
// Stop button, and waiting events run after every row (library search) or node (title walks), and also
// every few tens of milliseconds while nothing is found, so that Stop and the window stay responsive.
// The search also stops when the program starts closing or the page's widgets go away meanwhile.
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
    enum class Pump { AfterEachRow, OnlyWhenAsked };

    PageSearchSink(platform::VirtualTree* resultTree, QObject* stopButton, Pump pump);

    void addHit(const SearchHit& hit) override;
    bool stopRequested() override;
    void working() override;

    // Lets the waiting events run once.
    void pumpEvents();

    // How long the search may work without letting events run (milliseconds).
    static constexpr int kPumpInterval = 40;

private:
    QPointer<platform::VirtualTree> m_tree;
    QPointer<QObject> m_stop;
    QPointer<QObject> m_close; // EXEClose
    Pump m_pump;
    QElapsedTimer m_sincePump;
};

} // namespace search
