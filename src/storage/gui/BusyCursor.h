#pragma once
// The hourglass cursor for a scope: shown by the constructor, the previous cursor back at the end of the
// scope whatever leaves it (a return or an exception).
namespace storage {

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_set = false;
};

} // namespace storage
