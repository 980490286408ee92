#pragma once
// A counter per text archive that the merge worker bumps after it has written or deleted the archive, so
// that text held in memory from an earlier read of the file is known to be stale even when the file's
// identity and stamp look unchanged. Thread-safe.
#include <QString>
#include <QtGlobal>

namespace search {

quint64 archiveGeneration(const QString& archivePath);
void bumpArchiveGeneration(const QString& archivePath);

} // namespace search
