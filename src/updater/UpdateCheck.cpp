#include "UpdateCheck.h"

#include "NoteBookCloser.h"
#include "PackageInstall.h"
#include "UpdaterSettings.h"
#include "UpdaterSteps.h"
#include "UpdaterView.h"
#include "VersionRule.h"
#include "platform/core/FileHelpers.h"
#include "platform/core/ProfileIni.h"
#include "platform/net/Ed25519.h"
#include "platform/net/UpdatePackage.h"

#include <QFileInfo>
#include <QUrl>

namespace updater {

QString signatureUrl(const QString& packageUrl)
{
    // Taken from the text as given: a round trip through QUrl would decode "%20" and the like.
    qsizetype end = packageUrl.size();
    for (const QChar c : {u'?', u'#'}) {
        const qsizetype at = packageUrl.indexOf(c);
        if (at >= 0 && at < end)
            end = at;
    }
    QString url = packageUrl;
    url.insert(end, platform::UpdatePackage::kSignatureSuffix);
    return url;
}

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
    if (m_install.folderUnsure() || !m_steps.EnsureDirectory(work)) {
        m_end();
        return;
    }
    const QString versionFile = m_context.inWorkDir(kVersionFile);
    removeFile(versionFile);
    m_steps.DownloadToFile(address, work, kVersionFile, Transfer::Text);
    if (!platform::fileExists(versionFile)) {
        m_end();
        return;
    }
    m_view.resetDownloadBar();
    const VersionFile version = VersionFile::read(versionFile, homePage(m_context));
    const qint32 newest = newestVersionNumber(version.newest); // throws: the version file stays
    // The installed version is the newer of the one given and the one the folder records: a lower
    // argument never lets an older package in.
    const qint32 installed = qMax(installedVersionNumber(installedText),
                                  PackageInstall::installedPackageVersion(PackageInstall::baseFolderOf(programPath)));
    if (newest <= installed) {
        removeFile(versionFile);
        m_end();
        return;
    }

    const QString windowClass = m_context.commandLine.arg(5);
    m_view.showWindow();
    m_view.showPage(QUrl(version.messagePage));

    // The package must name the version the version file announced, which is newer than the installed one.
    VersionDemand demand;
    demand.equals = newest;
    demand.newerThan = installed;
    const QString package = m_context.inWorkDir(kPackageFile);
    const QString signatureName = kPackageFile + platform::UpdatePackage::kSignatureSuffix;
    const QString signature = m_context.inWorkDir(signatureName);
    QStringList refused;
    for (const QString& url : version.packageUrls) {
        if (url.isEmpty())
            continue;
        if (m_steps.cancelled())
            break;
        // Nothing is deleted before a download: a package and signature left by an earlier run count as
        // arrived when this address gives none, and the signature and version checks judge them like any.
        // The small signature first: an address without one is not worth fetching a package from.
        const QString sigUrl = signatureUrl(url);
        const QString sigWhy = m_steps.DownloadToFile(sigUrl, work, signatureName, Transfer::Signature);
        removeFile(versionFile);
        if (m_steps.cancelled())
            break;
        if (!platform::fileExists(signature) || QFileInfo(signature).size() != platform::kEd25519SignatureSize) {
            refused << QStringLiteral("%1：没有在 %2 取到签名（%3）。")
                           .arg(url, sigUrl, sigWhy.isEmpty() ? QStringLiteral("签名不是 64 字节") : sigWhy);
            removeFile(signature);
            continue;
        }
        const QString packageWhy = m_steps.DownloadToFile(url, work, kPackageFile, Transfer::File);
        if (m_steps.cancelled())
            break;
        if (!platform::fileExists(package)) {
            refused << QStringLiteral("%1：没有取到升级包（%2）。").arg(url, packageWhy);
            removeFile(signature);
            continue;
        }
        // A refusal of what an earlier run left names the download that failed.
        const QString failed = sigWhy.isEmpty() ? packageWhy : sigWhy;
        const QString leftover =
            failed.isEmpty() ? QString() : QStringLiteral("（%1；检查的是上次留下的文件）").arg(failed);
        PackageInstall::PreparedPtr prepared;
        try {
            prepared = m_install.prepare(programPath, package, demand);
        } catch (const platform::PackageError& e) {
            PackageInstall::setAside(package, e.message());
            refused << QStringLiteral("%1%2：%3").arg(url, leftover, e.message());
            continue;
        }
        if (prepared) {
            // Only now, with the package written whole beside the installed files, is the note-book closed.
            NoteBookCloser(m_steps, [this] { m_view.pump(); }).close(windowClass, programPath, m_context.timings.closeWaitMs);
            m_view.pump();
            m_steps.pause(m_context.timings.installPauseMs);
            m_view.pump();
            try {
                m_install.finish(*prepared);
            } catch (const platform::PackageError& e) {
                prepared.reset();
                PackageInstall::setAside(package, e.message());
                throw;
            }
            prepared.reset();
        }
        removeFile(package);
        removeFile(signature);
        m_end();
        return;
    }
    // No address gave a sound package: the window stays open on the message page until the user closes it.
    if (!refused.isEmpty() && !m_steps.cancelled())
        m_view.errorBox(m_view.applicationTitle(),
                        QStringLiteral("未能安装任何升级包。\n%1").arg(refused.join(u'\n')));
}

} // namespace updater
