/*
 * Keeps copies of the files a command replaces, in restore points of at most 64 files each, with
 * checks in separate points, and puts them back when the command's step throws. Restore walks the
 * points newest first and restores the checks only once every other file is back. If anything
 * cannot be put back, the failure becomes FilesNotPutBack, listing each such file.
 */
#include "trees/CommandFiles.h"

#include "storage/StorageError.h"
#include "storage/StorageTexts.h"
#include "trees/TreeFile.h"

namespace trees {

namespace {

constexpr std::size_t kFilesPerPoint = 64;

} // namespace

void CommandFiles::keep(const QString& path) { keepIn(m_points, m_fileCount, path); }

void CommandFiles::keepCheck(const QString& path) { keepIn(m_checks, m_checkCount, path); }

void CommandFiles::keepIn(Points& points, qsizetype& count, const QString& path)
{
    // m_kept spans both files and checks, so a path is kept only once, in the set it was first
    // kept in.
    if (m_kept.contains(path))
        return;
    // A new point opens for the first file and after every 64th; the 65th file, for example, goes
    // into a second point.
    if (points.empty() || std::size_t(count) % kFilesPerPoint == 0)
        points.emplace_back();
    QString error;
    if (!points.back().keep(path, &error))
        throw storage::FileError(error.isEmpty() ? path : error);
    m_kept.insert(path);
    ++count;
}

FilesNotPutBack::FilesNotPutBack(const QString& fault, const QStringList& notPutBack)
    : storage::FileError(fault + u'\r' + notPutBackText(notPutBack))
    , m_fault(fault)
    , m_notPutBack(notPutBack)
{
}

QString notPutBackText(const QStringList& notPutBack)
{
    return storage::storageText(storage::StorageText::NotPutBack, {notPutBack.join(u'\r')});
}

QStringList CommandFiles::restore() const
{
    const QStringList left = restore(m_points);
    // A file not back may still name what the checks stand for: they stay for the next start to settle.
    return left.isEmpty() ? restore(m_checks) : left;
}

QStringList CommandFiles::restore(const Points& points)
{
    QStringList left;
    for (auto point = points.rbegin(); point != points.rend(); ++point) {
        QStringList errors;
        if (!point->restore(&errors))
            left << (errors.isEmpty() ? QStringList{QStringLiteral("?")} : errors);
    }
    return left;
}

void CommandFiles::allOrNone(const std::function<void()>& step) const
{
    try {
        step();
    } catch (const std::exception& fault) {
        const QStringList notRestored = restore();
        // Everything is back as it was: the original exception goes on unchanged.
        if (notRestored.isEmpty())
            throw;
        QString reason = QString::fromUtf8(fault.what());
        QStringList all = notRestored;
        // A nested allOrNone already failed to put files back: its first fault is kept, and both
        // lists merge without duplicates.
        if (const auto* earlier = dynamic_cast<const FilesNotPutBack*>(&fault)) {
            reason = earlier->fault();
            all = earlier->notPutBack() + notRestored;
            all.removeDuplicates();
        }
        throw FilesNotPutBack(reason, all);
    }
}

void SaveTreeFilesTogether(const std::vector<std::pair<const platform::NodeStore*, QString>>& trees)
{
    CommandFiles files;
    for (const auto& [store, path] : trees)
        files.keep(path);
    files.allOrNone([&] {
        for (const auto& [store, path] : trees)
            SaveTreeFile(*store, path);
    });
}

} // namespace trees
