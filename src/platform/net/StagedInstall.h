#pragma once
// All-or-nothing installation of a set of files into a folder, which also survives a crash. Files are first
// written whole into a staging folder inside the target folder. commit() then
//   1. makes each missing folder, empty, inside the staging folder and writes a journal of what it will
//      do there, with what tells the install's own files from others (each new folder's inode, each new
//      file's size and SHA-256, each replaced file's inode, size and time): from here on, a crash is undone;
//   2. moves the new folders into place and each staged file beside its target ("<target>.new-<id>");
//   3. writes the commit marker beside the journal: from here on, a crash is finished;
//   4. keeps each file it replaces as "<target>.old-<id>" (a second name, so the target is never missing)
//      and moves the new file into place, in the order the files were added (the version record last);
//   5. removes the kept files, the files named to go once the install is in (the package it came from),
//      the journal, the marker and the staging folder.
// A commit that fails puts back every replaced file and removes the new files and the folders it made.
// recover() at the next start finishes or undoes a commit that a crash cut short, and removes whatever an
// interrupted install left (staging folders, files beside their targets).
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

class StagedInstall {
public:
    // The staging folders' names begin with this.
    inline static const QString kStagingPrefix = QStringLiteral(".OrvaneSoftUp-staging-");

    // Throws PackageError(WriteFailed) when the staging folder cannot be made in baseDir.
    explicit StagedInstall(const QString& baseDir);
    // Removes the staging folder, unless a failed commit could not put everything back: its journal then
    // stays for recover().
    ~StagedInstall();
    StagedInstall(const StagedInstall&) = delete;
    StagedInstall& operator=(const StagedInstall&) = delete;

    // The staging path for a relative file path, with its folders made. Throws PackageError(WriteFailed).
    QString prepareFile(const QString& relativePath);
    // The staged file is complete (and synced); sha256 is its hash, computed here when empty.
    void addFile(const QString& relativePath, const QByteArray& sha256 = {});
    void addDirectory(const QString& relativePath, int mode);  // a folder to create (mode for new folders)
    // A file that goes once the install is in (the package it came from): after the commit, or when
    // recover() finishes it. Only the file it is when the commit begins (by its identity) is removed.
    void removeOnceInstalled(const QString& path);

    // Checks, before anything is moved, that every staged file and folder can take its place: no file
    // over a folder, no folder over a file, no file below a file. Throws PackageError(UnsafeMember).
    void checkTargets() const;

    // Moves everything into place. Throws PackageError(WriteFailed) after undoing what it did.
    void commit();

    // Finishes or undoes every commit in baseDir that a crash cut short and removes the staging folders
    // of installs that never committed. Returns how many it dealt with. Only what the install put there is
    // touched: files and folders by the identity the journal records, never through a linked folder. A
    // journal that cannot be read, or that names files which are not the install's, is set aside once what
    // is the install's is put back ("<staging folder>.rejected" with its reason in ".rejected.txt"); each
    // such case adds a message to notices. Throws PackageError(WriteFailed) when a step fails; the journal
    // then stays for the next attempt.
    static int recover(const QString& baseDir, QStringList* notices = nullptr);

    QString baseDir() const { return m_base; }
    // The staged files, in the order the commit moves them into place.
    QStringList files() const;

private:
    struct Entry {
        QString path;
        bool directory = false;
        int mode = 0755;
        qint64 size = 0;    // of a file
        QByteArray sha256;
    };

    QString m_base;
    QString m_staging;
    QString m_id; // the staging folder's own part of its name, which the files beside the targets carry
    QList<Entry> m_entries;
    QStringList m_removals; // absolute paths
    bool m_keepStaging = false;
};

} // namespace platform
