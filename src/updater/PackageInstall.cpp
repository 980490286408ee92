#include "PackageInstall.h"

#include "ProgramLaunch.h"
#include "UpdaterSettings.h"
#include "UpdaterSteps.h"
#include "UpdaterView.h"
#include "VersionRule.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/FileHelpers.h"
#include "platform/core/LaunchTimeCode.h"
#include "platform/net/StagedInstall.h"
#include "platform/net/UpdatePackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace updater {

namespace {

using platform::PackageError;

bool isRootReleaseNotes(const platform::PackageMember& m)
{
    return !m.directory && m.path.compare(platform::UpdatePackage::kReleaseNotes, Qt::CaseInsensitive) == 0;
}

[[noreturn]] void wrongVersion(const QString& why)
{
    throw PackageError(PackageError::Kind::WrongVersion, why);
}

// The package must name its version, and that version must be the one demanded.
void checkVersion(const platform::UpdatePackage& package, const VersionDemand& demand)
{
    const std::optional<QString> text = package.versionText();
    if (!text)
        wrongVersion(QStringLiteral("升级包没有注明版本（缺少“%1”）。").arg(platform::UpdatePackage::kVersionMember));
    const std::optional<qint32> number = versionNumber(*text);
    if (!number)
        wrongVersion(QStringLiteral("升级包的版本“%1”不是版本号。").arg(shortText(*text)));
    if (demand.equals && *number != *demand.equals)
        wrongVersion(QStringLiteral("升级包的版本是 %1（%2），不是版本文件所宣布的 %3。")
                         .arg(*text).arg(*number).arg(*demand.equals));
    if (*number <= demand.newerThan)
        wrongVersion(QStringLiteral("升级包的版本 %1（%2）不比已安装的 %3 新。")
                         .arg(*text).arg(*number).arg(demand.newerThan));
}

} // namespace

struct PackageInstall::Prepared {
    std::optional<platform::UpdatePackage> package; // open until the step returns
    std::unique_ptr<platform::StagedInstall> staging;
    QString notesFile; // in the staging folder, which takes it along when it goes
    bool notesWritten = false;
};

PackageInstall::~PackageInstall() = default;

void PackageInstall::PreparedDelete::operator()(Prepared* p) const
{
    delete p;
}

QString PackageInstall::baseFolderOf(const QString& programPath)
{
    const qsizetype slash = programPath.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : programPath.left(slash);
}

QStringList PackageInstall::recoverInterrupted(const QStringList& folders)
{
    QStringList notices;
    QStringList done;
    for (const QString& folder : folders) {
        const QFileInfo info(folder);
        if (folder.isEmpty() || !info.isDir() || done.contains(info.canonicalFilePath()))
            continue;
        done.append(info.canonicalFilePath());
        try {
            platform::StagedInstall::recover(folder, &notices);
        } catch (const PackageError&) {
            m_folderUnsure = true;
            throw;
        }
    }
    return notices;
}

qint32 PackageInstall::installedPackageVersion(const QString& baseFolder)
{
    QByteArray bytes;
    const QString record = QDir(baseFolder).filePath(platform::UpdatePackage::kVersionMember);
    if (platform::readWholeFile(record, bytes) != platform::ReadStatus::Ok
        || bytes.size() > platform::UpdatePackage::kMaxVersionBytes)
        return 0;
    const QString text = QString::fromUtf8(bytes).section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0);
    return versionNumber(text.trimmed()).value_or(0);
}

QString PackageInstall::setAside(const QString& packagePath, const QString& reason)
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
    platform::writeFileAtomic(aside + kReasonSuffix, reason.toUtf8() + '\n');
    return aside;
}

PackageInstall::PreparedPtr PackageInstall::prepare(const QString& programPath, const QString& packagePath,
                                                    const VersionDemand& demand)
{
    const QString base = baseFolderOf(programPath);
    if (!QFileInfo(base).isDir() || !platform::fileExists(packagePath))
        return nullptr;

    PreparedPtr prepared(new Prepared);
    prepared->package.emplace(
        platform::UpdatePackage::open(packagePath, publisherKey(m_context), archivePassword(m_context)));
    const platform::UpdatePackage& package = *prepared->package;
    checkVersion(package, demand);

    prepared->staging = std::make_unique<platform::StagedInstall>(base);
    // Once installed, the package is spent: also when a crash leaves the install for the next start to finish.
    prepared->staging->removeOnceInstalled(packagePath);
    prepared->staging->removeOnceInstalled(packagePath + platform::UpdatePackage::kSignatureSuffix);
    const auto progress = [this](const QString& name, int percent) { KZipFileProgress(name, percent); };
    if (m_context.commandLine.isInstallForm()) {
        m_view.fillDownloadBar();
        m_view.showWindow();
        // The release notes are shown from the staging folder while the members are written, so that a
        // crash leaves no copy of them in the note-book's folder; failing to show them stops nothing.
        prepared->notesFile = prepared->staging->prepareFile(platform::UpdatePackage::kReleaseNotes);
        if (const auto notes = package.releaseNotes()) {
            try {
                package.extractMember(*notes, prepared->notesFile, progress);
                prepared->notesWritten = true;
            } catch (const PackageError&) {
            }
        }
        m_view.setExtractProgress(0);
        m_view.showReleaseNotes(prepared->notesFile);
    }

    package.extractAll(*prepared->staging, progress, isRootReleaseNotes);
    prepared->staging->checkTargets();
    return prepared;
}

void PackageInstall::finish(Prepared& prepared)
{
    // The notes go with the staging folder: the page has loaded (or was given its time) before.
    if (prepared.notesWritten)
        m_view.waitForPage(m_context.timings.pageWaitMs);
    prepared.staging->commit();
    m_view.setExtractProgress(100);
    m_view.setCaption(languageText(m_context, kDoneKey));
    m_view.pump();
    m_view.showWindow();
    m_steps.pause(m_context.timings.settleMs);
    m_view.pump();
    m_steps.pause(m_context.timings.settleMs);
    m_view.beep();
}

void PackageInstall::ExtractPackage(const QString& programPath, const QString& packagePath, const VersionDemand& demand)
{
    if (const auto prepared = prepare(programPath, packagePath, demand))
        finish(*prepared);
}

void PackageInstall::InstallAndLaunch(const QString& programPath, const QString& packagePath)
{
    m_steps.pause(m_context.timings.installPauseMs);
    // An install that a crash cut short and could not be finished lets nothing more go in: the package waits.
    if (!m_folderUnsure) {
        try {
            VersionDemand demand;
            demand.newerThan = installedPackageVersion(baseFolderOf(programPath));
            ExtractPackage(programPath, packagePath, demand);
        } catch (const PackageError& e) {
            // Whatever went wrong, this package is not tried again at every start. It is told before the
            // note-book starts, so that no box keeps the updater running once the note-book is there.
            setAside(packagePath, e.message());
            m_view.errorBox(m_view.applicationTitle(), e.message());
        }
    }
    ShellOpenFile(programPath, platform::LaunchTimeCode());
}

bool PackageInstall::ShellOpenFile(const QString& file, const QString& parameters) const
{
    m_view.setBusyCursor(true);
    const bool started = launchProgram(file, {parameters});
    m_view.setBusyCursor(false);
    return started;
}

void PackageInstall::KZipFileProgress(const QString&, int percent) const
{
    m_view.pump();
    m_view.setExtractProgress(qBound(0, percent, 100));
}

} // namespace updater
