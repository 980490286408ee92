/*
 * Loads and saves the three trees that have fixed paths in storage::mainPaths(): TreeHuiShouZhan
 * (the recycle bin file), TreeBQ and TreeShouCang. Each public call finds its tree and path and
 * passes both to load or save, which do nothing when the tree is missing. SettleRecycleBin turns a
 * thrown fault into a message instead of passing it on. SaveFixedTree picks the save to run by the
 * tree's object name.
 */
#include "trees/gui/FixedTrees.h"

#include "platform/tree/VirtualTree.h"
#include "storage/MainPaths.h"
#include "trees/BinSettling.h"
#include "trees/TreeFile.h"
#include "trees/TreeTexts.h"
#include "trees/gui/MainTrees.h"

namespace trees {

namespace {

void load(platform::VirtualTree* tree, const QString& path)
{
    // Whether the loaded captions are taken is decided by the tree's object name.
    if (tree)
        LoadTreeFile(tree->store(), path, takesLoadedCaptions(tree->objectName()));
}

void save(platform::VirtualTree* tree, const QString& path)
{
    if (tree)
        SaveTreeFile(tree->store(), path);
}

} // namespace

void FixedTrees::LoadFixedTrees()
{
    const storage::MainPaths& paths = storage::mainPaths();
    load(TreeHuiShouZhan(), paths.recycleBinFile);
    load(TreeBQ(), paths.tagTreeFile);
    load(TreeShouCang(), paths.favouritesFile);
}

void FixedTrees::SaveRecycleBin() { save(TreeHuiShouZhan(), storage::mainPaths().recycleBinFile); }

QString FixedTrees::SettleRecycleBin(const StartRecord& start)
{
    platform::VirtualTree* bin = TreeHuiShouZhan();
    if (!bin)
        return QString();
    // Only std::exception is caught, and its text goes into the returned message.
    try {
        trees::SettleRecycleBin(bin->store(), storage::mainPaths().recycleBinFile, start);
    } catch (const std::exception& fault) {
        // The entries stay out of the bin in memory; its next save stores that, or the next start drops
        // them again.
        return treeMessage(TreeText::BinNotSettled, {QString::fromUtf8(fault.what())});
    }
    return QString();
}

void FixedTrees::SaveTagTree() { save(TreeBQ(), storage::mainPaths().tagTreeFile); }

void FixedTrees::SaveFavourites() { save(TreeShouCang(), storage::mainPaths().favouritesFile); }

void FixedTrees::SaveFixedTree(platform::VirtualTree* tree)
{
    if (!tree)
        return;
    const QString name = tree->objectName();
    // Any other name, TreeBJ included, saves nothing here.
    if (name == u"TreeBQ")
        SaveTagTree();
    else if (name == u"TreeShouCang")
        SaveFavourites();
    else if (name == u"TreeHuiShouZhan")
        SaveRecycleBin();
}

} // namespace trees
