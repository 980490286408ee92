#include "crash_support/CrashImport.h"

#include "crash_support/CrashGenerations.h"
#include "support/ImportWindow.h"
#include "editor/NoteWindows.h"
#include "platform/core/FileHelpers.h"
#include "storage/CatalogueFile.h"
#include "storage/MainPaths.h"
#include "storage/StoragePaths.h"
#include "storage/gui/LibraryCatalogue.h"
#include "trees/TreeFile.h"
#include "trees/gui/ImportCommands.h"

#include <QFile>
#include <QTemporaryDir>

namespace crash {

namespace {

struct ImportRun {
    qytest::ImportWindow window;
    QTemporaryDir sources;
};

ImportRun& run()
{
    static ImportRun r;
    return r;
}

} // namespace

void openImportLibrary(const QString& programFolder)
{
    platform::setProgramDir(programFolder);
    storage::initMainPaths(programFolder);
    QDir().mkpath(storage::mainPaths().backupDir);
    qytest::ImportWindow& w = run().window;
    const std::optional<storage::Catalogue> catalogue = storage::CatalogueFile::load(storage::mainPaths().catalogueFile);
    if (!catalogue || catalogue->find(kLibraryId) < 0)
        storage::LibraryCatalogue(1, kLibraryId, QStringLiteral("crash"));
    w.open(kLibraryId);
    trees::LoadTreeFile(w.tree->store(), storage::libraryTreePath(kLibraryId), true);
    editor::setProgramClosing(true); // no merge pass: the check reads the pending texts
}

void importOnce(const QDir&, qint64 g)
{
    QStringList files;
    for (int i = 0; i < kImportFiles; ++i) {
        const QString path = run().sources.filePath(importTitle(g, i) + QStringLiteral(".txt"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(importText(g, i)) != importText(g, i).size())
            throw std::runtime_error("cannot write the files to import");
        files << path;
    }
    trees::ImportCommands::setFileChooser([files](QFileDialog&) { return files; });
    trees::ImportCommands::BJDaoRuExecute(nullptr);
    for (const QString& path : files)
        QFile::remove(path);
}

} // namespace crash
