#include "storage/gui/SaveLibraryTree.h"

#include "platform/tree/VirtualTree.h"
#include "storage/MainForm.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "storage/gui/LibraryCatalogue.h"
#include "trees/TreeFile.h"

namespace storage {

namespace {

constexpr char kIndexTextField[] = "LibraryIndexText";

} // namespace

bool SaveLibraryTree(int treeOnly, const QString& libraryId)
{
    const QString path = libraryTreePath(libraryId); // refuses an empty or malformed id
    auto* tree = mainComponent<platform::VirtualTree>("TreeBJ");
    if (!tree)
        throw FileError(QStringLiteral("There is no notes tree to save for library %1.").arg(libraryId));

    // The main window's save-node event (TZI2020Main::TreeBJSaveNode) collects the lines in its field
    // LibraryIndexText; a window that binds none has them collected here.
    QObject* main = ZI2020Main();
    const platform::NodeStore& store = tree->store();
    const bool mainCollects = bool(store.onSaveNode);
    main->setProperty(kIndexTextField, QString());
    QString collected;
    // Refuses (FileError) a tree that did not load completely from this file.
    trees::SaveTreeFile(store, path, mainCollects ? nullptr : &collected);
    QString libraryIndexText = mainCollects ? main->property(kIndexTextField).toString() : collected;
    main->setProperty(kIndexTextField, QString());
    if (treeOnly == 0) {
        if (libraryIndexText.isEmpty())
            libraryIndexText = QStringLiteral(" ");
        LibraryCatalogue(2, libraryId, libraryIndexText);
    }
    return true;
}

} // namespace storage
