#pragma once
// The update-check form: fetch the version file, compare versions, and when the server's is newer show the
// window, fetch the first package that passes the check and names the announced version, write it whole
// beside the installed files, close the note-book, move it into place, and end. Packages refused on the
// way are set aside with their reasons, which an error box tells when no package could be installed.
#include "UpdaterContext.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace updater {

class PackageInstall;
class UpdaterSteps;
class UpdaterView;

// The address of a package's signature: its address with ".sig" added to the path, in the text as given.
QString signatureUrl(const QString& packageUrl);

// The values of section "Ver" of "UPVer.ini", read once right after its download.
struct VersionFile {
    QString newest;            // "Ver", "0" when missing
    QString messagePage;       // "VerMsg", the updater's home page setting when missing
    QStringList packageUrls;   // "VerPH1".."VerPH4", "" where a key is missing
    static VersionFile read(const QString& path, const QString& defaultPage);
};

class UpdateCheck {
public:
    // end closes the window, which ends the updater.
    UpdateCheck(const UpdaterContext& context, UpdaterView& view, const UpdaterSteps& steps, PackageInstall& install,
                std::function<void()> end)
        : m_context(context), m_view(view), m_steps(steps), m_install(install), m_end(std::move(end)) {}

    // Throws VersionError when "Ver" is no number, platform::PackageError when the installation fails.
    void CheckForUpdate(const QString& address, const QString& programPath, const QString& installedText);

private:
    const UpdaterContext& m_context;
    UpdaterView& m_view;
    const UpdaterSteps& m_steps;
    PackageInstall& m_install;
    std::function<void()> m_end;
};

} // namespace updater
