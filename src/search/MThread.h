#pragma once
// The text merge worker. Every start of a merge pass goes through StartMThread().
namespace search {

// Asks for one merge pass over the pending texts. A start while a pass runs is folded into a rerun,
// so every pending file is merged by a later pass; passes never overlap.
void StartMThread();

// Waits for a running pass to end (the main window calls this before it frees what the pass reads).
void JoinMThread();

} // namespace search
