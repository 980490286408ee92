/*
 * Moves the files staged in the program folder's Upgrade folder into place at start.
 * InstallStagedUpgrades first lets a staged updater replace an existing one, then deletes the
 * stale package and its signature, then renames each remaining regular file into the parent
 * folder. Each name is recorded as moved or kept. All file access goes through UpgradeFileOps; the
 * system version here tests paths with lstat.
 */
#include "shell/UpgradeInstaller.h"

#include "platform/core/FileHelpers.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace shell {

namespace {

bool lstatOf(const QString& path, struct stat& st)
{
    // lstat describes a symbolic link itself rather than its target, so a link to a regular file
    // is never taken for one.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

QStringList SystemUpgradeFileOps::listNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Unsorted);
}

bool SystemUpgradeFileOps::exists(const QString& path)
{
    struct stat st {};
    return lstatOf(path, st);
}

bool SystemUpgradeFileOps::isRegularFile(const QString& path)
{
    struct stat st {};
    return lstatOf(path, st) && S_ISREG(st.st_mode);
}

bool SystemUpgradeFileOps::replaceByRename(const QString& from, const QString& to)
{
    return platform::moveReplace(from, to);
}

bool SystemUpgradeFileOps::remove(const QString& path)
{
    return platform::deleteFileForced(path);
}

UpgradeReport InstallStagedUpgrades(const QString& programDir, UpgradeFileOps& ops)
{
    UpgradeReport report;
    const QString upgrade = programDir + QStringLiteral("Upgrade/");
    const QString updater = QLatin1String(kUpdaterProgram);

    // The staged updater takes the old one's place in one rename. Without an old one, or when it cannot be
    // replaced, it goes to the parent folder below like every other file.
    if (ops.exists(programDir + updater)) {
        for (const QString& name : ops.listNames(upgrade)) {
            // The match ignores case, and the file is renamed to the updater's own name.
            if (name.compare(updater, Qt::CaseInsensitive) != 0 || !ops.isRegularFile(upgrade + name))
                continue;
            report.updaterInstalled = ops.replaceByRename(upgrade + name, programDir + updater);
            // Only the first matching regular file is tried; if its rename fails it stays in
            // Upgrade, and the loop below moves it to the parent folder.
            break;
        }
    }

    ops.remove(upgrade + QLatin1String(kStalePackage));
    ops.remove(upgrade + QLatin1String(kStaleSignature));

    // The folder is listed again, so an updater already moved and the deleted stale files are not
    // in this list.
    for (const QString& name : ops.listNames(upgrade)) {
        const QString from = upgrade + name;
        if (!ops.isRegularFile(from) || !ops.replaceByRename(from, programDir + QStringLiteral("../") + name)) {
            report.kept.append(name);
            continue;
        }
        report.moved.append(name);
    }
    return report;
}

} // namespace shell
