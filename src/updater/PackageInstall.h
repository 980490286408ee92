#pragma once
// Installing an update package into the note-book's folder, and starting the note-book.
// A package is installed only when its signature verifies with the publisher's key the updater holds,
// and only as a whole: members are written into a staging folder and moved into place when every one
// came out whole. A package that cannot be opened or checked is renamed aside ("<name>.rejected") so the
// next start is not blocked by it.
#include "UpdaterContext.h"

#include <QString>

namespace updater {

class UpdaterSteps;
class UpdaterView;

class PackageInstall {
public:
    PackageInstall(const UpdaterContext& context, UpdaterView& view, const UpdaterSteps& steps)
        : m_context(context), m_view(view), m_steps(steps) {}

    // True when the package (with "<package>.sig") passes the check; why tells the reason otherwise.
    bool checkPackage(const QString& packagePath, QString* why = nullptr) const;

    // Installs the package into the folder of programPath; nothing happens when that folder or the package
    // is missing. In the install-and-launch form the window shows the release notes meanwhile.
    // Throws platform::PackageError (the package is renamed aside first when it is at fault).
    void ExtractPackage(const QString& programPath, const QString& packagePath);

    // The install-and-launch form: pause, install, then start the note-book with the launch code.
    void InstallAndLaunch(const QString& programPath, const QString& packagePath);

    // Starts file with parameters as its one argument (no shell), in the updater's current folder.
    bool ShellOpenFile(const QString& file, const QString& parameters) const;

    // The archive's per-member progress: pump once, ProgressBar2 = percent.
    void KZipFileProgress(const QString& fileName, int percent) const;

    // Moves a refused package and its signature aside; returns the new package name ("" when it failed).
    static QString setAside(const QString& packagePath);

private:
    const UpdaterContext& m_context;
    UpdaterView& m_view;
    const UpdaterSteps& m_steps;
};

} // namespace updater
