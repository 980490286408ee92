#pragma once
// Installing an update package into the note-book's folder, and starting the note-book.
// A package is installed only when its signature verifies with the publisher's key the updater holds, and
// when the version it names is the one it must be; and only as a whole: every member is first written into
// a staging folder inside the note-book's folder, and moved into place only when all came out whole and fit
// the installed folder. Preparing and committing are two steps, so that the running note-book is closed
// only for a package that is ready to go in.
#include "UpdaterContext.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace updater {

class UpdaterSteps;
class UpdaterView;

// The version a package must name.
struct VersionDemand {
    std::optional<qint32> equals; // the version the version file announced, when there is one
    qint32 newerThan = 0;         // the installed version
};

class PackageInstall {
public:
    PackageInstall(const UpdaterContext& context, UpdaterView& view, const UpdaterSteps& steps)
        : m_context(context), m_view(view), m_steps(steps) {}
    ~PackageInstall();

    // A package written whole into its staging folder, open until it is dropped (which removes the staging).
    struct Prepared;
    struct PreparedDelete {
        void operator()(Prepared* p) const;
    };
    using PreparedPtr = std::unique_ptr<Prepared, PreparedDelete>;

    // Opens and checks the package and writes it whole into the staging folder; nothing is installed yet.
    // Once installed, the package and its signature go (also when the next start finishes the install).
    // nullptr when the folder of programPath or the package is missing. In the install-and-launch form the
    // window shows the release notes meanwhile. Throws platform::PackageError.
    PreparedPtr prepare(const QString& programPath, const QString& packagePath,
                             const VersionDemand& demand);
    // Moves the prepared files into place, then the caption "UpDon", the pauses and the beep.
    // Throws platform::PackageError after putting back what it moved.
    void finish(Prepared& prepared);

    // prepare and finish in one.
    void ExtractPackage(const QString& programPath, const QString& packagePath, const VersionDemand& demand);

    // The install-and-launch form: pause, install, then start the note-book with the launch code. A package
    // that fails to install is set aside with its reason, told in the error box, and the note-book is
    // started all the same; nothing is left to do once it is started.
    void InstallAndLaunch(const QString& programPath, const QString& packagePath);

    // Starts file with parameters as its one argument (no shell, nothing inherited but the standard
    // streams), in the updater's current folder; a bare file name means the file in that folder.
    bool ShellOpenFile(const QString& file, const QString& parameters) const;

    // The archive's per-member progress: pump once, ProgressBar2 = percent.
    void KZipFileProgress(const QString& fileName, int percent) const;

    // Moves a refused package and its signature aside ("<name>.rejected", "<name>.sig.rejected") and writes
    // the reason beside them ("<name>.rejected.txt"); returns the new package name ("" when it failed).
    static QString setAside(const QString& packagePath, const QString& reason);

    // The version the folder's installed package record names; 0 without a readable record.
    static qint32 installedPackageVersion(const QString& baseFolder);
    // The folder of the note-book's program path ("." for a bare name).
    static QString baseFolderOf(const QString& programPath);

    // Finishes or undoes an install that a crash cut short in each of these folders (missing ones are
    // skipped). Returns what was set aside, to be told once. Throws platform::PackageError; the folders
    // then count as unsure and no package goes in.
    QStringList recoverInterrupted(const QStringList& folders);
    bool folderUnsure() const { return m_folderUnsure; }

private:
    const UpdaterContext& m_context;
    UpdaterView& m_view;
    const UpdaterSteps& m_steps;
    bool m_folderUnsure = false;
};

} // namespace updater
