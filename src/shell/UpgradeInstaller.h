#pragma once
// Installs what an update left in the program folder's "Upgrade" folder at start, and empties it of files:
// a staged updater replaces the one beside the note-book when there is one; the stale package "QY20.pkq"
// and its signature are deleted; every other file (a staged updater without an old one beside the
// note-book, the updater's work files, read-mes) replaces its namesake in the parent of the program folder.
// Each replacement is one rename, so a failure leaves both files as they were. Only regular files are
// touched: links and folders stay.
#include <QString>
#include <QStringList>

namespace shell {

// The file operations the installer uses, so that tests can make one fail.
class UpgradeFileOps {
public:
    virtual ~UpgradeFileOps() = default;
    virtual QStringList listNames(const QString& folder) = 0;    // file names in the folder, any kind
    virtual bool exists(const QString& path) = 0;                 // anything of that name, links not followed
    virtual bool isRegularFile(const QString& path) = 0;          // not a link, not a folder
    virtual bool replaceByRename(const QString& from, const QString& to) = 0;
    virtual bool remove(const QString& path) = 0;                 // true when the file is gone afterwards
};

// The real file system.
class SystemUpgradeFileOps : public UpgradeFileOps {
public:
    QStringList listNames(const QString& folder) override;
    bool exists(const QString& path) override;
    bool isRegularFile(const QString& path) override;
    bool replaceByRename(const QString& from, const QString& to) override;
    bool remove(const QString& path) override;
};

struct UpgradeReport {
    bool updaterInstalled = false; // the staged updater now stands beside the note-book
    QStringList moved;             // names moved into the parent folder
    QStringList kept;              // names left in "Upgrade" (failed moves, links, folders)
};

inline constexpr const char* kUpdaterProgram = "OrvaneSoftUp";
inline constexpr const char* kStalePackage = "QY20.pkq";
inline constexpr const char* kStaleSignature = "QY20.pkq.sig";

// programDir ends with "/". Never reports an error: what cannot be moved stays for the next start.
UpgradeReport InstallStagedUpgrades(const QString& programDir, UpgradeFileOps& ops);

} // namespace shell
