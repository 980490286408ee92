#include "UpdateCheck.h"

#include "NoteBookCloser.h"
#include "PackageInstall.h"
#include "UpdaterSettings.h"
#include "UpdaterSteps.h"
#include "UpdaterView.h"
#include "VersionRule.h"
#include "platform/core/FileHelpers.h"
#include "platform/core/ProfileIni.h"
#include "platform/net/UpdatePackage.h"

#include <QUrl>

namespace updater {

namespace {

// The signature's address: the package's address with ".sig" appended to its path.
QString signatureUrl(const QString& packageUrl)
{
    QUrl url(packageUrl);
    if (!url.isValid() || url.path().isEmpty())
        return packageUrl + platform::UpdatePackage::kSignatureSuffix;
    url.setPath(url.path() + platform::UpdatePackage::kSignatureSuffix);
    return url.toString();
}

} // namespace

VersionFile VersionFile::read(const QString& path, const QString& defaultPage)
{
    VersionFile v;
    v.newest = platform::profileString(path, kVersionSection, kVersionKey, QStringLiteral("0"));
    v.messagePage = platform::profileString(path, kVersionSection, kMessagePageKey, defaultPage);
    for (int n = 1; n <= kPackageKeyCount; ++n)
        v.packageUrls.append(platform::profileString(path, kVersionSection, kPackageKeyPrefix + QString::number(n)));
    return v;
}

void UpdateCheck::CheckForUpdate(const QString& address, const QString& programPath, const QString& installedText)
{
    const QString work = m_context.workDir();
    if (!m_steps.EnsureDirectory(work)) {
        m_end();
        return;
    }
    const QString versionFile = m_context.inWorkDir(kVersionFile);
    removeFile(versionFile);
    m_steps.DownloadToFile(address, work, kVersionFile, kTextDownloadLimit);
    if (!platform::fileExists(versionFile)) {
        m_end();
        return;
    }
    m_view.resetDownloadBar();
    const VersionFile version = VersionFile::read(versionFile, homePage(m_context));
    const qint32 newest = newestVersionNumber(version.newest); // throws: the version file stays
    if (newest <= installedVersionNumber(installedText)) {
        removeFile(versionFile);
        m_end();
        return;
    }

    const QString windowClass = m_context.commandLine.arg(5);
    m_view.showWindow();
    m_view.showPage(QUrl(version.messagePage));

    const QString package = m_context.inWorkDir(kPackageFile);
    const QString signature = package + platform::UpdatePackage::kSignatureSuffix;
    for (const QString& url : version.packageUrls) {
        if (url.isEmpty())
            continue;
        // A package left by an earlier run never counts as this download.
        removeFile(package);
        removeFile(signature);
        m_steps.DownloadToFile(url, work, kPackageFile, kPackageDownloadLimit);
        removeFile(versionFile);
        if (!platform::fileExists(package))
            continue;
        m_steps.DownloadToFile(signatureUrl(url), work, kPackageFile + platform::UpdatePackage::kSignatureSuffix,
                               kSignatureDownloadLimit);
        if (!m_install.checkPackage(package)) {
            removeFile(package);
            removeFile(signature);
            continue;
        }
        // Only now, with a sound package at hand, is the running note-book closed.
        NoteBookCloser(m_steps, [this] { m_view.pump(); }).close(windowClass, programPath, m_context.timings.closeWaitMs);
        m_view.pump();
        m_steps.pause(m_context.timings.installPauseMs);
        m_view.pump();
        m_install.ExtractPackage(programPath, package);
        removeFile(package);
        removeFile(signature);
        m_end();
        return;
    }
    // No address gave a sound package: the window stays open on the message page until the user closes it.
}

} // namespace updater
