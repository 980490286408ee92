#pragma once
// New notes made as one batch (an import). The ids in use are taken once for the whole batch, and the
// notes' files are written without waiting for the disk; sync() makes them durable together, before the
// tree and the catalogue that name them are written.
#include "platform/core/AtomicFile.h"
#include "storage/FileId.h"

#include <QString>
#include <QStringList>

namespace storage {

class NoteBatch {
public:
    NoteBatch(); // takes the ids in use in the data folder and the catalogue

    // A new note id (NewFileId mode 1 against the ids taken, never one drawn before in this run).
    QString newId();

    // How the batch's files are written, and each file written for it.
    static constexpr platform::Durability kDurability = platform::Durability::Deferred;
    void written(const QString& path) { m_files.append(path); }
    const QStringList& files() const { return m_files; }

    // Makes every file written for the batch durable. Throws FileError naming the file that failed.
    void sync() const;
    // Removes the batch's files (after a failed sync, before anything names them).
    void discard();

private:
    FileIdGenerator::InUse m_inUse;
    QStringList m_files;
};

} // namespace storage
