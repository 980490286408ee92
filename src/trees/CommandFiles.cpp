#include "trees/CommandFiles.h"

#include "storage/StorageError.h"
#include "storage/StorageTexts.h"
#include "trees/TreeFile.h"

namespace trees {

namespace {

constexpr std::size_t kFilesPerPoint = 64;

} // namespace

void CommandFiles::keep(const QString& path)
{
    if (m_kept.contains(path))
        return;
    if (m_points.empty() || std::size_t(m_kept.size()) % kFilesPerPoint == 0)
        m_points.emplace_back();
    QString error;
    if (!m_points.back().keep(path, &error))
        throw storage::FileError(error.isEmpty() ? path : error);
    m_kept.insert(path);
}

QString CommandFiles::restore() const
{
    QString first;
    for (auto point = m_points.rbegin(); point != m_points.rend(); ++point) {
        QString error;
        if (!point->restore(&error) && first.isEmpty())
            first = error.isEmpty() ? QStringLiteral("?") : error;
    }
    return first;
}

void CommandFiles::allOrNone(const std::function<void()>& step) const
{
    try {
        step();
    } catch (const std::exception& fault) {
        const QString notRestored = restore();
        if (notRestored.isEmpty())
            throw;
        throw storage::FileError(QString::fromUtf8(fault.what()) + u'\r' +
                                 storage::storageText(storage::StorageText::NotPutBack, {notRestored}));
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
