/*
 * Counts generations per archive in one process-wide table, and each read and each bump is taken
 * under the same mutex.
 */
#include "search/ArchiveGeneration.h"

#include <QDir>
#include <QHash>

#include <mutex>

namespace search {
namespace {

std::mutex generationsMutex;
QHash<QString, quint64>& generations()
{
    static QHash<QString, quint64> table;
    return table;
}

// Cleaned and case-folded, so "A/./b" and "a/b" share one counter.
QString keyOf(const QString& archivePath) { return QDir::cleanPath(archivePath).toCaseFolded(); }

} // namespace

quint64 archiveGeneration(const QString& archivePath)
{
    std::lock_guard lock(generationsMutex);
    // A path never bumped reads 0.
    return generations().value(keyOf(archivePath));
}

void bumpArchiveGeneration(const QString& archivePath)
{
    std::lock_guard lock(generationsMutex);
    ++generations()[keyOf(archivePath)];
}

} // namespace search
