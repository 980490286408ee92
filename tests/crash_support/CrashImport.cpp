#include "crash_support/CrashImport.h"

#include "crash_support/CrashGenerations.h"
#include "../bench/support/NotesWindow.h"
#include "editor/NoteWindows.h"
#include "platform/core/FileHelpers.h"
#include "storage/CatalogueFile.h"
#include "storage/MainPaths.h"
#include "storage/StoragePaths.h"
#include "storage/gui/LibraryCatalogue.h"
#include "trees/TreeFile.h"
#include "trees/gui/ImportCommands.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace crash {

namespace {

// The window over the program folder; made once, at the first generation of the run.
struct ImportRun {
    explicit ImportRun(const QString& programFolder) : window(programFolder)
    {
        for (const char* name : {"EXEClose", "BJDaoRu"}) {
            auto* a = new QAction(&window.main);
            a->setObjectName(name);
        }
    }
    bench::NotesWindow window;
    QTemporaryDir sources;
};

std::unique_ptr<ImportRun>& runHolder()
{
    static std::unique_ptr<ImportRun> r;
    return r;
}

ImportRun& run() { return *runHolder(); }

} // namespace

void openImportLibrary(const QString& programFolder)
{
    runHolder() = std::make_unique<ImportRun>(programFolder); // sets the program folder and its paths
    bench::NotesWindow& w = run().window;
    const std::optional<storage::Catalogue> catalogue = storage::CatalogueFile::load(storage::mainPaths().catalogueFile);
    if (!catalogue || catalogue->find(kLibraryId) < 0)
        storage::LibraryCatalogue(1, kLibraryId, QStringLiteral("crash"));
    w.library = kLibraryId;
    platform::setHint(w.kuOP, QStringLiteral("2[!|3~") + kLibraryId);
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
