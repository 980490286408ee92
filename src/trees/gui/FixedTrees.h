#pragma once
// The three trees with fixed files: the recycle bin (RecycleBinFile), the tags (TagTreeFile) and the
// favourites (FavouritesFile). GUI thread only.
#include <QString>

namespace platform {
class VirtualTree;
}

namespace trees {

class StartRecord;

class FixedTrees {
public:
    // Loads TreeHuiShouZhan, TreeBQ and TreeShouCang in that order, each only from a file with a size
    // above 0 (main window construction). A file that cannot be read, or a damaged one, throws
    // (storage::FileError / TreeStreamError); a tree that failed to load is never saved over its file.
    static void LoadFixedTrees();

    // Each saves its whole tree to its file; storage::FileError when the file cannot be written.
    static void SaveRecycleBin();
    static void SaveTagTree();
    static void SaveFavourites();
    // At start, before the checks a killed run left are settled: the bin's entries whose note is gone, by
    // what the start read, leave it and the bin is saved (BinSettling.h). "" when done, else the message
    // that the bin could not be saved, with why.
    static QString SettleRecycleBin(const StartRecord& start);
    // The fixed tree's own save, by the tree's name ("TreeBQ", "TreeShouCang", "TreeHuiShouZhan").
    static void SaveFixedTree(platform::VirtualTree* tree);
};

inline void LoadFixedTrees() { FixedTrees::LoadFixedTrees(); }

} // namespace trees
