#pragma once
// Installs what an update left in the program folder's "Upgrade" folder at start: the staged updater
// replaces the one beside the note-book, a stale "QY20.pkq" is deleted, and every other staged file moves
// into the parent of the program folder. Each replacement is one rename, so a failure leaves the old file.
// The updater's own work files stay in "Upgrade"; only regular files (no links, no folders) are touched.
#include <QString>
#include <QStringList>

namespace shell {

// The file operations the installer uses, so that tests can make one fail.
class UpgradeFileOps {
public:
    virtual ~UpgradeFileOps() = default;
    virtual QStringList listNames(const QString& folder) = 0;    // file names in the folder, any kind
    virtual bool isRegularFile(const QString& path) = 0;          // not a link, not a folder
    virtual bool replaceByRename(const QString& from, const QString& to) = 0;
    virtual bool remove(const QString& path) = 0;                 // true when the file is gone afterwards
};

// The real file system.
class SystemUpgradeFileOps : public UpgradeFileOps {
public:
    QStringList listNames(const QString& folder) override;
    bool isRegularFile(const QString& path) override;
    bool replaceByRename(const QString& from, const QString& to) override;
    bool remove(const QString& path) override;
};

struct UpgradeReport {
    bool updaterInstalled = false; // the staged updater now stands beside the note-book
    QStringList moved;             // names moved into the parent folder
    QStringList kept;              // names left in "Upgrade" (work files, failed moves, not regular)
};

inline constexpr const char* kUpdaterProgram = "OrvaneSoftUp";
inline constexpr const char* kStalePackage = "QY20.pkq";

// True for the updater's work files and their temporary or signature companions
// ("UPVer.ini", "UPVer.pif", "ZVUP.PKQ", and names that start with one of them), letter case ignored.
bool isUpdaterWorkFile(const QString& name);

// programDir ends with "/". Never reports an error: what cannot be installed stays for the next start.
UpgradeReport InstallStagedUpgrades(const QString& programDir, UpgradeFileOps& ops);

} // namespace shell
