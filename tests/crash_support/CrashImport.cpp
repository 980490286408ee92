#include "crash_support/CrashImport.h"

#include "crash_support/CrashGenerations.h"
#include "editor/NoteWindows.h"
#include "platform/core/Component.h"
#include "platform/core/FileHelpers.h"
#include "platform/tree/VirtualTree.h"
#include "storage/CatalogueFile.h"
#include "storage/MainForm.h"
#include "storage/MainPaths.h"
#include "storage/StoragePaths.h"
#include "storage/gui/LibraryCatalogue.h"
#include "trees/TreeFile.h"
#include "trees/gui/ImportCommands.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>

namespace crash {

namespace {

struct ImportWindow {
    QMainWindow main;
    platform::VirtualTree* tree = nullptr;
    QTemporaryDir sources;
};

ImportWindow& window()
{
    static ImportWindow w;
    return w;
}

} // namespace

void openImportLibrary(const QString& programFolder)
{
    platform::setProgramDir(programFolder);
    storage::initMainPaths(programFolder);
    QDir().mkpath(storage::mainPaths().backupDir);
    ImportWindow& w = window();
    w.main.setObjectName("ZI2020Main");
    storage::setZI2020Main(&w.main);
    w.tree = new platform::VirtualTree(&w.main);
    w.tree->setObjectName("TreeBJ");
    auto* menu = new QMenu(&w.main);
    menu->setObjectName("PopupMenuKu");
    auto* kuOP = new QAction(menu);
    kuOP->setObjectName("KuOP");
    menu->addAction(kuOP);
    QAction* fgf1 = menu->addSeparator();
    fgf1->setObjectName("FGF1");
    platform::setHint(fgf1, QStringLiteral("[!|3~"));
    for (const char* name : {"EXEClose", "BJDaoRu"}) {
        auto* a = new QAction(&w.main);
        a->setObjectName(name);
    }
    const std::optional<storage::Catalogue> catalogue = storage::CatalogueFile::load(storage::mainPaths().catalogueFile);
    if (!catalogue || catalogue->find(kLibraryId) < 0)
        storage::LibraryCatalogue(1, kLibraryId, QStringLiteral("crash"));
    platform::setHint(kuOP, QStringLiteral("2[!|3~") + kLibraryId);
    trees::LoadTreeFile(w.tree->store(), storage::libraryTreePath(kLibraryId), true);
    editor::setProgramClosing(true); // no merge pass: the check reads the pending texts
}

void importOnce(const QDir&, qint64 g)
{
    QStringList files;
    for (int i = 0; i < kImportFiles; ++i) {
        const QString path = window().sources.filePath(importTitle(g, i) + QStringLiteral(".txt"));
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
