#include "shell/UpgradeInstaller.h"

#include "platform/core/FileHelpers.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace shell {

QStringList SystemUpgradeFileOps::listNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Unsorted);
}

bool SystemUpgradeFileOps::isRegularFile(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SystemUpgradeFileOps::replaceByRename(const QString& from, const QString& to)
{
    return platform::moveReplace(from, to);
}

bool SystemUpgradeFileOps::remove(const QString& path)
{
    return platform::deleteFileForced(path);
}

bool isUpdaterWorkFile(const QString& name)
{
    // The updater's downloads and their temporary, signature and set-aside companions, and those of the
    // staged package (which itself is deleted).
    static const char* const kWorkFiles[] = {"UPVer.ini", "UPVer.pif", "ZVUP.PKQ", "QY20.pkq."};
    for (const char* work : kWorkFiles) {
        if (name.startsWith(QLatin1String(work), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

UpgradeReport InstallStagedUpgrades(const QString& programDir, UpgradeFileOps& ops)
{
    UpgradeReport report;
    const QString upgrade = programDir + QStringLiteral("Upgrade/");
    const QString updater = QLatin1String(kUpdaterProgram);

    QStringList names = ops.listNames(upgrade);
    for (const QString& name : names) {
        if (name.compare(updater, Qt::CaseInsensitive) != 0 || !ops.isRegularFile(upgrade + name))
            continue;
        // One rename puts the new updater in place, whether or not an old one is there.
        report.updaterInstalled = ops.replaceByRename(upgrade + name, programDir + updater);
        break;
    }

    ops.remove(upgrade + QLatin1String(kStalePackage));

    names = ops.listNames(upgrade);
    for (const QString& name : names) {
        const QString from = upgrade + name;
        // A staged updater that could not be installed waits here for the next start.
        const bool stays = isUpdaterWorkFile(name) || name.compare(updater, Qt::CaseInsensitive) == 0
            || !ops.isRegularFile(from);
        if (stays || !ops.replaceByRename(from, programDir + QStringLiteral("../") + name)) {
            report.kept.append(name);
            continue;
        }
        report.moved.append(name);
    }
    return report;
}

} // namespace shell
