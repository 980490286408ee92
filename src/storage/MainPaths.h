#pragma once
// The main window's data paths, set once by its constructor from the program's folder and read by
// every subsystem. Folders end with "/".
#include <QString>

namespace storage {

struct MainPaths {
    QString programDir;     // the program's folder, "/"-terminated
    QString dataDir;        // QYSystem/KuData/: note archives, tree files, the catalogue
    QString backupDir;      // QYSystem/KuData/BuData/: pending texts and text archives (BackupDir)
    QString catalogueFile;  // QYSystem/KuData/206914691112923006.KUU
    QString languageFile;   // QYSystem/Language/CN.LNN
    QString settingsFile;   // QYSystem/Language/SetWindows.SEK
    QString recycleBinFile; // QYSystem/KuData/406813691812123081.KUU
    QString tagTreeFile;    // QYSystem/KuData/906918691112993906.KUU
    QString favouritesFile; // QYSystem/KuData/766818671712693215.KUU
};

// Builds every path from the program folder (platform::programDir() when empty).
void initMainPaths(const QString& programDir = {});
const MainPaths& mainPaths();

} // namespace storage
