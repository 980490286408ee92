/*
 * Keeps each archive's folded texts per path in one process-wide object and reuses them while the
 * file's stamp and its archive generation both still match what was read. texts() looks in the map
 * under the mutex, reads outside it (a pieced fold first, else a whole load and fold), and stores
 * the result only when the stamp did not change during the read. keepOnly, clear and the byte
 * totals work on the same map under the same mutex. giveBackReadBuffers trims the allocator only
 * when a read has set the flag since its last call.
 */
#include "search/ResidentTexts.h"

#include "search/ArchiveGeneration.h"
#include "search/PiecedArchiveFold.h"
#include "search/TextArchive.h"
#include "storage/StorageError.h"

#include <malloc.h>

namespace search {

ResidentTexts& ResidentTexts::instance()
{
    // Built on first use; the language makes that first construction thread-safe.
    static ResidentTexts texts;
    return texts;
}

std::shared_ptr<const FoldedArchive> ResidentTexts::texts(const QString& archivePath)
{
    // The generation is taken first: a write that lands after it bumps it, and the next search reads again.
    const quint64 generation = archiveGeneration(archivePath);
    const std::optional<FileStamp> before = FileStamp::ofPath(archivePath);
    // With no stamp, any copy held for the path is dropped, so nothing outlives the file.
    if (!before) {
        std::lock_guard lock(m_mutex);
        m_held.remove(archivePath);
        return nullptr;
    }
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_held.find(archivePath);
        if (found != m_held.end()) {
            if (found->stamp == *before && found->generation == generation)
                return found->texts;
            m_held.erase(found); // stale: not held beside the new copy
        }
    }

    Held held;
    held.stamp = *before;
    held.generation = generation;
    bool readable = true;
    if (std::optional<PiecedFold> pieced = foldArchivePieces(archivePath)) {
        held.plainBytes = pieced->plainBytes;
        held.texts = std::make_shared<const FoldedArchive>(std::move(pieced->texts));
    } else {
        TextArchive::LoadResult loaded = TextArchive::load(archivePath);
        if (loaded.status == TextArchive::Status::DamagedEntry)
            throw storage::FormatError(loaded.message);
        // Any status but Loaded leaves texts null. Such an empty result is still held, and so not
        // read again, unless the status is Unreadable.
        if (loaded.status == TextArchive::Status::Loaded) {
            held.plainBytes = loaded.archive.bundle.size();
            held.texts = std::make_shared<const FoldedArchive>(FoldedArchive::fold(loaded.archive));
        }
        readable = loaded.status != TextArchive::Status::Unreadable;
    }
    m_readSinceGiveBack = true;
    // Kept only when the file did not change while it was read; an unreadable file is tried again.
    const bool keep = readable && FileStamp::ofPath(archivePath) == before;
    std::lock_guard lock(m_mutex);
    if (keep)
        m_held.insert(archivePath, held);
    else
        m_held.remove(archivePath);
    return held.texts;
}

void ResidentTexts::giveBackReadBuffers()
{
    // exchange reads and clears the flag in one step, so two calls after one read trim only once.
    if (m_readSinceGiveBack.exchange(false))
        malloc_trim(0);
}

void ResidentTexts::keepOnly(const QSet<QString>& archivePaths)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_held.begin(); it != m_held.end();)
        it = archivePaths.contains(it.key()) ? std::next(it) : m_held.erase(it);
}

void ResidentTexts::clear()
{
    std::lock_guard lock(m_mutex);
    m_held.clear();
}

qint64 ResidentTexts::residentBytes() const
{
    std::lock_guard lock(m_mutex);
    qint64 bytes = 0;
    for (const Held& h : m_held)
        bytes += h.texts ? h.texts->residentBytes() : 0;
    return bytes;
}

qint64 ResidentTexts::plainBytes() const
{
    std::lock_guard lock(m_mutex);
    qint64 bytes = 0;
    for (const Held& h : m_held)
        bytes += h.plainBytes;
    return bytes;
}

} // namespace search
