#include "search/MThread.h"

namespace search {

// The merge pass itself comes with the text archives; until then a start merges nothing and the
// pending texts wait for the first pass that does.
void StartMThread() {}

void JoinMThread() {}

} // namespace search
