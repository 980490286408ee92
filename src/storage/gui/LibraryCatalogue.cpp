#include "storage/gui/LibraryCatalogue.h"

#include "platform/core/Component.h"
#include "platform/tree/VirtualTree.h"
#include "storage/CatalogueFile.h"
#include "storage/FileHelpers.h"
#include "storage/FileId.h"
#include "storage/MainForm.h"
#include "storage/MainPaths.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "storage/StorageTexts.h"
#include "storage/gui/AddMenuItem.h"
#include "storage/gui/TabIndex.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>
#include <functional>

namespace storage {

namespace {

constexpr int kFirstLibraryItem = 2; // after KuOP and FGF1
const QString kDeleted = QStringLiteral("YES");

LibraryNotesDeletion& notesDeletion()
{
    static LibraryNotesDeletion d;
    return d;
}

bool deleteLibraryNotes(const LibraryRemoval& removal)
{
    if (const LibraryNotesDeletion& d = notesDeletion())
        return d(removal);
    const auto* tree = mainComponent<platform::VirtualTree>("TreeBJ");
    if (tree && !tree->store().isEmpty())
        return false;
    removal.uncatalogue();
    removal.deleteFiles();
    return true;
}

void appendLibraryTab(const QString& caption)
{
    if (auto* tabs = mainComponent<QTabBar>("TabSetBiJiKU")) {
        const QSignalBlocker blocker(tabs);
        tabs->addTab(caption);
    }
}

void resetLibraryList()
{
    if (auto* menu = mainComponent<QMenu>("PopupMenuKu")) {
        const QList<QAction*> items = menu->actions();
        for (qsizetype i = items.size() - 1; i >= kFirstLibraryItem; --i) {
            QAction* item = items.at(i);
            menu->removeAction(item);
            if (item->parent() == menu)
                delete item;
        }
    }
    platform::setHint(mainComponent<QObject>("KuOP"), QString());
    selectTabFiring(mainComponent<QTabBar>("TabSetTL"), 0);
    if (auto* tabs = mainComponent<QTabBar>("TabSetBiJiKU")) {
        const QSignalBlocker blocker(tabs);
        while (tabs->count() > 0)
            tabs->removeTab(tabs->count() - 1);
    }
}

// Lists the libraries up to the first caption without its record line, which then fails; records without
// a caption are never reached.
void rebuildLibraryList(const Catalogue& catalogue)
{
    const int listed = std::min(catalogue.libraryCount(), catalogue.recordCount());
    for (int i = 0; i < listed; ++i) {
        const QString id = catalogue.libraryId(i);
        if (!isFileId(id))
            throw FormatError(storageText(StorageText::CatalogueBadId, {QString::number(i + 1), id}));
    }
    auto* menu = mainComponent<QMenu>("PopupMenuKu");
    for (int i = 0; i < listed; ++i) {
        if (menu)
            AddMenuItem(u'k', menu, catalogue.captions.at(i), catalogue.libraryId(i));
        appendLibraryTab(catalogue.captions.at(i));
    }
    catalogue.requireLibrary(catalogue.libraryCount() - 1);
}

} // namespace

void setLibraryNotesDeletion(LibraryNotesDeletion deletion) { notesDeletion() = std::move(deletion); }

QString LibraryCatalogue(int mode, const QString& id, const QString& text)
{
    if (mode != 1 && mode != 2 && mode != 10 && mode != 11 && mode != 12)
        return QString();
    if (mode == 10)
        resetLibraryList();

    const QString path = mainPaths().catalogueFile;
    std::optional<Catalogue> loaded = CatalogueFile::load(path);
    if (!loaded) {
        if (mode != 1)
            return QString();
        loaded = Catalogue::empty();
    }
    Catalogue& catalogue = *loaded;
    // What the catalogue finds damaged in itself names its file.
    auto onCatalogue = [&path](const std::function<void()>& step) {
        try {
            step();
        } catch (const FormatError& fault) {
            throw CatalogueFile::damaged(path, fault.message());
        }
    };

    switch (mode) {
    case 10:
        onCatalogue([&] { rebuildLibraryList(catalogue); });
        return QString();
    case 1:
        // Out of step, the new caption would stand beside another library's record.
        onCatalogue([&] { catalogue.requireInStep(); });
        requireFileId(id, IdOf::Library);
        onCatalogue([&] { catalogue.addLibrary(id, text); });
        CatalogueFile::save(path, catalogue);
        appendLibraryTab(text); // only once the catalogue holds the library
        return QString();
    case 2:
        onCatalogue([&] { catalogue.storeSlice(id, text); });
        break;
    case 11:
        onCatalogue([&] { catalogue.retitle(id, text); });
        break;
    case 12: {
        requireFileId(id, IdOf::Library); // before anything is asked or deleted
        onCatalogue([&] { catalogue.removeLibrary(id); });
        // The catalogue first: once it no longer holds the library, the library is gone, and a run killed
        // before its files are deleted has them deleted by the next run (by the deletion's check,
        // NoteChecks::settleLeftOver).
        const bool deleted = deleteLibraryNotes({[&] { CatalogueFile::save(path, catalogue); },
                                                 [&] { DeleteLibraryFiles(id); }});
        return deleted ? kDeleted : QString();
    }
    }
    CatalogueFile::save(path, catalogue);
    return QString();
}

} // namespace storage
