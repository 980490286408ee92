#pragma once
// The per-user runtime folder: $QUILLORY_RUNTIME_DIR if set, else $XDG_RUNTIME_DIR/quillory,
// else /tmp/quillory-<uid>; created with mode 0700 on first use.
#include <QString>

namespace platform {
QString runtimeDir();
}
