#include "storage/gui/SaveLibraryTree.h"

#include "platform/tree/VirtualTree.h"
#include "storage/MainForm.h"
#include "storage/MainPaths.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "storage/StorageTexts.h"
#include "storage/gui/LibraryCatalogue.h"
#include "trees/CommandFiles.h"
#include "trees/TreeFile.h"

namespace storage {

namespace {

constexpr char kIndexTextField[] = "LibraryIndexText";

} // namespace

void SaveTreeAndSlice(const platform::NodeStore& store, const QString& libraryId, bool withSlice,
                      const std::function<QString()>& collectedElsewhere)
{
    const QString path = libraryTreePath(libraryId); // refuses an empty or malformed id
    // What both files held before: a save that fails after either was replaced (or only at the folder
    // sync after its rename) writes them back, so that the files agree with what the command reports.
    trees::CommandFiles before;
    before.keep(path);
    if (withSlice)
        before.keep(mainPaths().catalogueFile);
    before.allOrNone([&] {
        QString collected;
        // Refuses (FileError) a tree that did not load completely from this file.
        trees::SaveTreeFile(store, path, collectedElsewhere ? nullptr : &collected);
        QString libraryIndexText = collectedElsewhere ? collectedElsewhere() : collected;
        if (withSlice) {
            if (libraryIndexText.isEmpty())
                libraryIndexText = QStringLiteral(" ");
            LibraryCatalogue(2, libraryId, libraryIndexText);
        }
    });
}

LibraryIndexCollection::LibraryIndexCollection()
    : m_main(ZI2020Main())
{
    if (m_main)
        m_main->setProperty(kIndexTextField, QString());
}

LibraryIndexCollection::~LibraryIndexCollection()
{
    if (m_main)
        m_main->setProperty(kIndexTextField, QString());
}

QString LibraryIndexCollection::lines() const
{
    return m_main ? m_main->property(kIndexTextField).toString() : QString();
}

bool SaveLibraryTree(int treeOnly, const QString& libraryId)
{
    libraryTreePath(libraryId); // refuses an empty or malformed id before anything else
    auto* tree = mainComponent<platform::VirtualTree>("TreeBJ");
    if (!tree)
        throw FileError(storageText(StorageText::NoNotesTree, {libraryId}));

    // The main window's save-node event (TZI2020Main::TreeBJSaveNode) collects the lines in its field
    // LibraryIndexText; a window that binds none has them collected here.
    const platform::NodeStore& store = tree->store();
    const LibraryIndexCollection collection;
    std::function<QString()> collectedByMain;
    if (store.onSaveNode)
        collectedByMain = [&collection] { return collection.lines(); };
    SaveTreeAndSlice(store, libraryId, treeOnly == 0, collectedByMain);
    return true;
}

} // namespace storage
