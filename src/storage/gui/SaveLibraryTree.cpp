#include "storage/gui/SaveLibraryTree.h"

#include "platform/tree/VirtualTree.h"
#include "storage/MainForm.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "storage/gui/LibraryCatalogue.h"
#include "trees/TreeFile.h"

namespace storage {

bool SaveLibraryTree(int treeOnly, const QString& libraryId)
{
    const QString path = libraryTreePath(libraryId); // refuses an empty or malformed id
    auto* tree = mainComponent<platform::VirtualTree>("TreeBJ");
    if (!tree)
        throw FileError(QStringLiteral("There is no notes tree to save for library %1.").arg(libraryId));

    QString libraryIndexText;
    // Refuses (FileError) a tree that did not load completely from this file.
    trees::SaveTreeFile(tree->store(), path, &libraryIndexText);
    if (treeOnly == 0) {
        if (libraryIndexText.isEmpty())
            libraryIndexText = QStringLiteral(" ");
        LibraryCatalogue(2, libraryId, libraryIndexText);
    }
    return true;
}

} // namespace storage
