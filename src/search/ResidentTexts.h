#pragma once
// The libraries' searchable texts kept in memory between searches: each text archive is read and
// lower-cased once (FoldedArchive) and used again while the file is unchanged, judged by its stamp (device,
// inode, size, modification time) and by the generation the merge worker bumps after every write. A file
// that is missing, empty, unreadable or no ZIP archive has nothing to search. Thread-safe: libraries are
// loaded on worker threads.
#include "search/FileStamp.h"
#include "search/FoldedArchive.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace search {

class ResidentTexts {
public:
    static ResidentTexts& instance();

    // The archive's texts, read now unless held from an earlier read of the same file; nullptr when there
    // is nothing to search. Throws storage::FormatError when an entry does not inflate.
    std::shared_ptr<const FoldedArchive> texts(const QString& archivePath);

    // Hands the memory freed by the reads since the last call back to the system, rather than leave it with
    // the allocator (once after a search: it stops every thread for a moment).
    void giveBackReadBuffers();

    // Drops every archive but these (the libraries of the catalogue).
    void keepOnly(const QSet<QString>& archivePaths);
    void clear();
    // Bytes held, and the plain text bytes they stand for.
    qint64 residentBytes() const;
    qint64 plainBytes() const;

private:
    struct Held {
        FileStamp stamp;
        quint64 generation = 0;
        qint64 plainBytes = 0;
        std::shared_ptr<const FoldedArchive> texts; // nullptr: nothing to search
    };
    mutable std::mutex m_mutex;
    std::atomic<bool> m_readSinceGiveBack = false;
    QHash<QString, Held> m_held;
};

} // namespace search
