#pragma once
// The per-user runtime folder: $QUILLORY_RUNTIME_DIR if set, else $XDG_RUNTIME_DIR/quillory,
// else /tmp/quillory-<uid>; created with mode 0700 on first use.
#include <QString>

namespace platform {

// Empty when no usable folder exists: a folder that is a link, not a folder, or owned by another user is
// never used (an unusable $XDG_RUNTIME_DIR/quillory falls back to /tmp/quillory-<uid>; an unusable
// $QUILLORY_RUNTIME_DIR or /tmp/quillory-<uid> gives the empty result).
QString runtimeDir();

// A file name inside the runtime folder for an object of any name: prefix + the name's UTF-8 bytes with
// everything but letters, digits, "-" and "_" percent-encoded; long names become prefix + "~" + SHA-256 hex.
// The result never holds "/" and is never "." or "..".
QString runtimeEntryName(const QString& prefix, const QString& name);

} // namespace platform
