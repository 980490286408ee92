#pragma once
// Where a search puts its rows and learns that it should stop. The search page adds the rows to its
// result tree and lets waiting events run; tests collect them.
#include <QString>

namespace search {

struct SearchHit {
    QString xid;   // the location record (field 1 the library id)
    QString id;    // the note id (a copy id for tag entries)
    int lx = 0;
    QString cap;
    int imgIn = 0;
    QString kind;  // a HitKind
    bool operator==(const SearchHit&) const = default;
};

class SearchSink {
public:
    virtual ~SearchSink() = default;
    // Appends one row; the page then lets waiting events run once.
    virtual void addHit(const SearchHit& hit) = 0;
    // Whether the search should end (Stop pressed, the program closing). Asked at every test point.
    virtual bool stopRequested() = 0;
    // Called often while the search works without finding rows, so that the page can let events run
    // now and then (a Stop pressed meanwhile is seen at the next test point).
    virtual void working() {}
};

} // namespace search
