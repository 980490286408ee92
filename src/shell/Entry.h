#pragma once
// The note-book's entry: the launch code, the single-instance lock, the main window and its loop.
#include <QString>

namespace shell {

// Returns 0 in every case: a start without the right launch code (argument 1) ends at once, touching no
// file; a second instance under the same user ends without a window and without telling the first; where
// the browser engine cannot start, a box says why before the end.
int runNoteBook(int argc, char** argv);

// Whether the browser engine can start here; when not, says why on stderr and in a box.
bool browserEngineCanStart();

// Whether argument 1 (empty when missing) is exactly the code.
bool launchCodeAccepted(int argc, char** argv, const QString& code);

} // namespace shell
