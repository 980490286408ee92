#include "search/MergePass.h"

#include "platform/core/FileHelpers.h"
#include "search/PendingFile.h"
#include "search/StoredText.h"
#include "search/TextArchive.h"
#include "search/TextMerge.h"

#include <QFileInfo>

#include <exception>
#include <memory>
#include <optional>

namespace search {

namespace {

struct Group {
    QString libraryId;
    QString archivePath;
    std::optional<TextMerge> merge; // none: the library is left for a later pass
    struct File {
        QString path;
        PendingFile::Stamp stamp;
    };
    QList<File> files;
};

} // namespace

MergePass::MergePass(QString backupDir, StopCheck stop, Hooks hooks)
    : m_dir(std::move(backupDir)), m_stop(std::move(stop)), m_hooks(std::move(hooks))
{
    if (!m_dir.isEmpty() && !m_dir.endsWith(QLatin1Char('/')))
        m_dir += QLatin1Char('/');
}

MergePass::Report MergePass::run() noexcept
{
    Report report;
    try {
        runPass(report);
    } catch (const std::exception& e) {
        report.problems.append(QStringLiteral("The pass ended: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        report.problems.append(QStringLiteral("The pass ended with an unknown error."));
    }
    return report;
}

void MergePass::runPass(Report& report)
{
    if (m_dir.isEmpty() || !QFileInfo(m_dir).isDir())
        return;
    PendingFile::recoverAsideFiles(m_dir);
    const QStringList pending = platform::listFiles(m_dir, QLatin1String(PendingFile::kMask), true);
    if (m_hooks.listed)
        m_hooks.listed(pending);
    if (pending.isEmpty())
        return;

    auto stopped = [&] {
        if (m_stop && m_stop()) {
            report.stopped = true;
            return true;
        }
        return false;
    };

    std::unique_ptr<Group> group;
    auto flush = [&] {
        if (!group->merge || group->files.isEmpty()) {
            group.reset();
            return;
        }
        QString error;
        if (!group->merge->result().save(group->archivePath, &error)) {
            report.problems.append(QStringLiteral("Library %1: %2").arg(group->libraryId, error));
            group.reset();
            return;
        }
        ++report.archivesWritten;
        for (const Group::File& f : group->files) {
            if (PendingFile::removeIfUnchanged(f.path, f.stamp) == PendingFile::RemoveResult::Kept)
                ++report.filesKept;
            else
                ++report.filesRemoved;
        }
        group.reset();
    };
    auto leaveLibrary = [&](const QString& why) {
        report.problems.append(QStringLiteral("Library %1: %2").arg(group->libraryId, why));
        group->merge.reset();
        group->files.clear();
    };

    for (const QString& path : pending) {
        if (stopped())
            return;
        const auto name = PendingFile::parseName(QFileInfo(path).fileName());
        if (!name)
            continue;
        if (group && group->libraryId != name->libraryId)
            flush();
        if (!group) {
            group = std::make_unique<Group>();
            group->libraryId = name->libraryId;
            group->archivePath = TextArchive::path(m_dir, name->libraryId);
            TextArchive::LoadResult loaded = TextArchive::load(group->archivePath);
            if (loaded.status == TextArchive::Status::Unreadable) {
                report.problems.append(QStringLiteral("Library %1: %2").arg(name->libraryId, loaded.message));
                continue; // group->merge stays empty: the library's files are passed over
            }
            group->merge.emplace(std::move(loaded.archive));
        }
        if (!group->merge)
            continue;
        PendingFile::Read read = PendingFile::read(path);
        if (read.status == PendingFile::ReadStatus::Gone)
            continue;
        if (read.status == PendingFile::ReadStatus::Unreadable) {
            leaveLibrary(read.message);
            continue;
        }
        group->merge->merge(name->noteId, storedText(read.bytes));
        group->files.append({path, read.stamp});
        if (m_hooks.merged)
            m_hooks.merged(path);
    }
    if (group && !stopped())
        flush();
}

} // namespace search
