#pragma once
// Temporary files that a killed save left behind, removed once at start (before anything writes): in the
// folders the note-book and the updater write, only names of its own patterns, the atomic writes'
// ".<name>.qysave-XXXXXX" and the pending texts' "<lib id>-<note id>.BUN.tmp".
#include <QString>
#include <QStringList>

namespace storage {

// The folders below the program folder that the note-book writes whole files into, and the updater's
// settings folder.
QStringList writtenFolders();

struct LeftoverRemoval {
    int removed = 0;
    QStringList failed; // paths that could not be removed (they are retried at the next start)
};
// programDir: the program folder ("/"-terminated); the main window's paths when empty.
LeftoverRemoval removeLeftoverTemporaries(const QString& programDir = {});

} // namespace storage
