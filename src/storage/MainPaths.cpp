/*
 * Builds the fixed layout of data, language and settings paths under one program folder and keeps
 * it in a file-level struct that mainPaths returns by reference. Until initMainPaths runs, every
 * path is empty.
 */
#include "storage/MainPaths.h"

#include "platform/core/FileHelpers.h"

namespace storage {

namespace {
MainPaths g_paths;
}

void initMainPaths(const QString& programDir)
{
    QString root = programDir.isEmpty() ? platform::programDir() : programDir;
    // The trailing slash lets plain concatenation follow, e.g. "C:/Q" becomes "C:/Q/" and dataDir
    // becomes "C:/Q/QYSystem/KuData/".
    if (!root.endsWith('/'))
        root += '/';
    MainPaths p;
    p.programDir = root;
    p.dataDir = root + "QYSystem/KuData/";
    p.backupDir = p.dataDir + "BuData/";
    p.catalogueFile = p.dataDir + "206914691112923006.KUU";
    p.languageFile = root + "QYSystem/Language/CN.LNN";
    p.settingsFile = root + "QYSystem/Language/SetWindows.SEK";
    p.recycleBinFile = p.dataDir + "406813691812123081.KUU";
    p.tagTreeFile = p.dataDir + "906918691112993906.KUU";
    p.favouritesFile = p.dataDir + "766818671712693215.KUU";
    g_paths = p;
}

const MainPaths& mainPaths() { return g_paths; }

} // namespace storage
