#include "search/MergePass.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/DamagedName.h"
#include "platform/core/FileHelpers.h"
#include "platform/core/ScrambledFile.h"
#include "search/ArchiveGeneration.h"
#include "search/DeflatePiece.h"
#include "search/PendingFile.h"
#include "search/StoredText.h"
#include "search/StoredTextArchive.h"
#include "search/TextArchive.h"
#include "search/TextArchiveSalvage.h"
#include "search/TextMerge.h"

#include <QFileInfo>

#include <exception>
#include <memory>
#include <optional>

namespace search {

namespace {

struct Group {
    // The archive read cannot be used: what can be verified of it takes the texts merged so far, and the
    // file is kept aside at the flush.
    void salvage()
    {
        merge.emplace(salvageTextArchive(zipBytes));
        damagedZip = zipBytes;
        for (const auto& [noteId, text] : texts)
            merge->merge(noteId, text);
    }
    // Whether every text merged stands where the index says.
    bool textsHold() const
    {
        for (const auto& [noteId, text] : texts)
            if (!merge->holds(noteId, text))
                return false;
        return true;
    }

    QString libraryId;
    QString archivePath;
    std::optional<TextMerge> merge; // none: the library is left for a later pass
    QByteArray zipBytes;            // the archive read (unscrambled)
    QByteArray damagedZip;          // a damaged archive read: kept beside the new one before it is written
    QList<std::pair<QString, QByteArray>> texts; // what was merged, by note id, to merge again after a salvage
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
        // A text the rule did not put where the index says: the index is damaged. Salvaged, the archive
        // keeps the invariants and every text merged stands where its line points.
        if (!group->textsHold() && group->damagedZip.isEmpty())
            group->salvage();
        if (!group->textsHold()) {
            report.problems.append(
                QStringLiteral("Library %1: a text merged is not where the index says.").arg(group->libraryId));
            group.reset();
            return;
        }
        // Written once; again in whole new pieces when a piece kept as read turns out to cut a block, or
        // salvaged when one does not hold what its table says.
        QString error;
        bool anew = false;
        bool asideKept = false;
        for (;;) {
            std::optional<StoredTextArchive> merged;
            try {
                merged = group->merge->stored(m_stop, anew);
            } catch (const DamagedBundle&) {
                if (!group->damagedZip.isEmpty())
                    throw;
                group->salvage();
                merged = group->merge->stored(m_stop);
            }
            if (!merged) {
                report.stopped = true;
                group.reset();
                return;
            }
            if (!group->damagedZip.isEmpty() && !asideKept) {
                const QString aside = platform::damagedFileName(group->archivePath);
                if (aside.isEmpty())
                    error = QStringLiteral("No name is free beside \"%1\" to keep it.").arg(group->archivePath);
                if (aside.isEmpty() || !platform::writeFileAtomic(aside, platform::scramble(group->damagedZip), &error)) {
                    report.problems.append(QStringLiteral("Library %1: %2").arg(group->libraryId, error));
                    group.reset();
                    return;
                }
                asideKept = true;
            }
            if (merged->save(group->archivePath, &error))
                break;
            const PieceCheck kept = merged->keptPiecesCheck();
            if (kept == PieceCheck::CutBlock) {
                anew = true;
                continue;
            }
            if (kept == PieceCheck::Damaged && group->damagedZip.isEmpty()) {
                group->salvage();
                continue;
            }
            report.problems.append(QStringLiteral("Library %1: %2").arg(group->libraryId, error));
            group.reset();
            return;
        }
        bumpArchiveGeneration(group->archivePath);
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
        group->texts.clear();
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
            StoredTextArchive::LoadResult loaded = StoredTextArchive::load(group->archivePath);
            switch (loaded.status) {
            case TextArchive::Status::Unreadable:
                report.problems.append(QStringLiteral("Library %1: %2").arg(name->libraryId, loaded.message));
                continue; // group->merge stays empty: the library's files are passed over
            case TextArchive::Status::NotZip:
            case TextArchive::Status::DamagedEntry:
                // Kept aside at the flush; the texts that still read go on.
                group->zipBytes = std::move(loaded.zipBytes);
                group->salvage();
                break;
            case TextArchive::Status::Absent:
            case TextArchive::Status::Loaded:
                group->zipBytes = std::move(loaded.zipBytes);
                if (TextMerge::runsPastEnd(loaded.indexLines,
                                           loaded.pieces ? loaded.pieces->size() : loaded.bundle.size())) {
                    group->salvage(); // a text cut at the bundle's end: the archive is damaged
                } else if (loaded.pieces) {
                    group->merge = TextMerge::fromPieces(std::move(loaded.indexLines), std::move(*loaded.pieces),
                                                         loaded.piecesSound);
                    if (!group->merge)
                        group->salvage(); // a piece does not inflate: the archive is damaged
                } else {
                    TextArchive archive;
                    archive.indexLines = std::move(loaded.indexLines);
                    archive.bundle = std::move(loaded.bundle);
                    group->merge.emplace(std::move(archive));
                }
                break;
            }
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
        const QByteArray text = storedText(read.bytes);
        group->merge->merge(name->noteId, text);
        group->texts.append({name->noteId, text});
        group->files.append({path, read.stamp});
        if (m_hooks.merged)
            m_hooks.merged(path);
    }
    if (group && !stopped())
        flush();
}

} // namespace search
