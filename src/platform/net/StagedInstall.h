#pragma once
// All-or-nothing installation of a set of files into a folder. Files are first written whole into a
// staging folder inside the target folder; commit() then moves each into place, keeping the file it
// replaces until every move has succeeded. A failed commit puts every replaced file back, and removes
// the new files and the folders it made, so the target folder is left as it was.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QTemporaryDir;

namespace platform {

class StagedInstall {
public:
    // Throws PackageError(WriteFailed) when the staging folder cannot be made in baseDir.
    explicit StagedInstall(const QString& baseDir);
    ~StagedInstall(); // removes the staging folder; an uncommitted install changes nothing
    StagedInstall(const StagedInstall&) = delete;
    StagedInstall& operator=(const StagedInstall&) = delete;

    // The staging path for a relative file path, with its folders made. Throws PackageError(WriteFailed).
    QString prepareFile(const QString& relativePath);
    void addFile(const QString& relativePath);                  // the staged file is complete
    void addDirectory(const QString& relativePath, int mode);  // a folder to create (mode for new folders)

    // Checks, before anything is moved, that every staged file and folder can take its place: no file
    // over a folder, no folder over a file, no file below a file. Throws PackageError(UnsafeMember).
    void checkTargets() const;

    // Moves everything into place. Throws PackageError(WriteFailed) after undoing what it did.
    void commit();

    QString baseDir() const { return m_base; }

private:
    struct Entry {
        QString path;
        bool directory = false;
        int mode = 0755;
    };
    struct Done {
        QString target;
        QString backup; // empty when nothing was replaced
    };
    void makeTargetFolders(const QString& relativeFolder);
    void rollback();

    QString m_base;
    std::unique_ptr<QTemporaryDir> m_staging;
    QList<Entry> m_entries;
    QList<Done> m_done;
    QStringList m_createdFolders; // in creation order
};

} // namespace platform
