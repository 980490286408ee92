#pragma once
// New notes made as one batch (an import). The ids in use are taken once for the whole batch, and the
// notes' files are written without waiting for the disk; sync() makes them durable together (one sync
// of the file system, not one per file), before the tree and the catalogue that name them are written.
#include "platform/core/AtomicFile.h"
#include "platform/core/FileSystemSync.h"
#include "storage/FileId.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace storage {

class NoteBatch {
public:
    NoteBatch(); // takes the ids in use in the data folder and the catalogue
    ~NoteBatch();

    // A new note id (NewFileId mode 1 against the ids taken, never one drawn before in this run).
    QString newId();

    // How the batch's files are written, and each file written for it.
    static constexpr platform::Durability kDurability = platform::Durability::Deferred;
    void written(const QString& path) { m_files.append(path); }
    const QStringList& files() const { return m_files; }

    // Makes every file written for the batch durable. A pending text that a merge pass has taken
    // meanwhile (merged into its text archive and removed) is no loss. Throws FileError with the reason.
    void sync() const;
    // Takes the batch back (after a failed sync or save, before anything names its notes): removes its
    // files, and a pending text a merge pass has already taken becomes the deletion marker, so that the
    // next pass takes the note's text out of the search data again.
    void discard();
    // The same for some of its files (notes of the batch that are not kept).
    void discard(const QStringList& files);

private:
    FileIdGenerator::InUse m_inUse;
    QStringList m_files;
    std::unique_ptr<platform::FileSystemSync> m_sync; // opened before the first file is written
};

} // namespace storage
