#include "PackageInstall.h"

#include "UpdaterSettings.h"
#include "UpdaterSteps.h"
#include "UpdaterView.h"
#include "platform/core/FileHelpers.h"
#include "platform/core/LaunchTimeCode.h"
#include "platform/ipc/Process.h"
#include "platform/net/StagedInstall.h"
#include "platform/net/UpdatePackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace updater {

namespace {

QString folderOf(const QString& programPath)
{
    const qsizetype slash = programPath.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : programPath.left(slash);
}

bool isRootReleaseNotes(const platform::PackageMember& m)
{
    return !m.directory && m.path.compare(platform::UpdatePackage::kReleaseNotes, Qt::CaseInsensitive) == 0;
}

} // namespace

bool PackageInstall::checkPackage(const QString& packagePath, QString* why) const
{
    try {
        platform::UpdatePackage::open(packagePath, publisherKey(m_context), archivePassword(m_context));
        return true;
    } catch (const platform::PackageError& e) {
        if (why)
            *why = e.message();
        return false;
    }
}

QString PackageInstall::setAside(const QString& packagePath)
{
    const QString aside = packagePath + kRejectedSuffix;
    const QString sig = packagePath + platform::UpdatePackage::kSignatureSuffix;
    removeFile(aside);
    if (!QFile::rename(packagePath, aside))
        return {};
    if (QFile::exists(sig)) {
        removeFile(sig + kRejectedSuffix);
        QFile::rename(sig, sig + kRejectedSuffix);
    }
    return aside;
}

void PackageInstall::ExtractPackage(const QString& programPath, const QString& packagePath)
{
    const QString base = folderOf(programPath);
    if (!QFileInfo(base).isDir() || !platform::fileExists(packagePath))
        return;

    // The package stays open until this step returns: a close asked for meanwhile waits for it.
    std::optional<platform::UpdatePackage> package;
    try {
        package.emplace(platform::UpdatePackage::open(packagePath, publisherKey(m_context), archivePassword(m_context)));
    } catch (const platform::PackageError& e) {
        if (e.packageAtFault())
            setAside(packagePath);
        throw;
    }

    const QString notesFile = QDir(base).filePath(platform::UpdatePackage::kReleaseNotes);
    bool notesWritten = false;
    const auto progress = [this](const QString& name, int percent) { KZipFileProgress(name, percent); };
    if (m_context.commandLine.isInstallForm()) {
        m_view.fillDownloadBar();
        m_view.showWindow();
        // The release notes are shown while the members are written; failing to show them stops nothing.
        if (const auto notes = package->releaseNotes()) {
            try {
                const QString staged = notesFile + QStringLiteral(".part");
                package->extractMember(*notes, staged, progress);
                notesWritten = platform::moveReplace(staged, notesFile);
                if (!notesWritten)
                    removeFile(staged);
            } catch (const platform::PackageError&) {
            }
        }
        m_view.setExtractProgress(0);
        m_view.showReleaseNotes(notesFile);
    }

    try {
        platform::StagedInstall staging(base);
        package->extractAll(staging, progress, isRootReleaseNotes);
        staging.commit();
    } catch (const platform::PackageError& e) {
        if (notesWritten)
            removeFile(notesFile);
        if (e.packageAtFault())
            setAside(packagePath);
        throw;
    }

    m_view.setExtractProgress(100);
    if (notesWritten) {
        m_view.waitForPage(m_context.timings.pageWaitMs);
        removeFile(notesFile);
    }
    m_view.setCaption(languageText(m_context, kDoneKey));
    m_view.pump();
    m_view.showWindow();
    m_steps.pause(m_context.timings.settleMs);
    m_view.pump();
    m_steps.pause(m_context.timings.settleMs);
    m_view.beep();
}

void PackageInstall::InstallAndLaunch(const QString& programPath, const QString& packagePath)
{
    m_steps.pause(m_context.timings.installPauseMs);
    ExtractPackage(programPath, packagePath);
    ShellOpenFile(programPath, platform::LaunchTimeCode());
}

bool PackageInstall::ShellOpenFile(const QString& file, const QString& parameters) const
{
    m_view.setBusyCursor(true);
    const bool started = platform::startProgram(file, {parameters});
    m_view.setBusyCursor(false);
    return started;
}

void PackageInstall::KZipFileProgress(const QString&, int percent) const
{
    m_view.pump();
    m_view.setExtractProgress(qBound(0, percent, 100));
}

} // namespace updater
