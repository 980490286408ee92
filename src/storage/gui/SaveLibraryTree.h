#pragma once
// Saving the open library's notes tree TreeBJ to its tree file and, unless told otherwise, its
// LibraryIndexLines as the library's slice of the catalogue. GUI thread only.
#include <QString>

#include <functional>

class QObject;

namespace platform {
class NodeStore;
}

namespace storage {

// While it lives, saves of TreeBJ collect their LibraryIndexLines in the main window's LibraryIndexText,
// which is empty when it starts and when it ends, however it ends: a save of the notes tree made beside
// SaveLibraryTree (the bin move writes it together with the bin) leaves no lines there.
class LibraryIndexCollection {
public:
    LibraryIndexCollection();
    ~LibraryIndexCollection();
    LibraryIndexCollection(const LibraryIndexCollection&) = delete;
    LibraryIndexCollection& operator=(const LibraryIndexCollection&) = delete;

    QString lines() const;

private:
    QObject* m_main;
};

// treeOnly 0: saves <data>/<libraryId>.KUU from TreeBJ, then stores the collected lines (" " for an empty
// tree) with LibraryCatalogue mode 2. Any other value saves the tree file only. Returns true.
// Throws InvalidIdError for an id that is not 18 digits (an empty one included), FileError when there is
// no TreeBJ, when the tree file cannot be written (the old file stays, the catalogue is not touched), or
// when TreeBJ did not load completely from that file (a partial tree is never saved over it); errors of
// the catalogue update pass through. Whatever fails, both files are then as before the call: a tree file
// already replaced is written back.
bool SaveLibraryTree(int treeOnly, const QString& libraryId);

// The same save for any store: the tree file of libraryId and, withSlice, the lines as its slice; both
// files written, or both as before with the error thrown. collectedElsewhere gives the lines once the
// tree file is written, when a save-node handler of the caller collected them; without it they are
// collected while the tree is written.
void SaveTreeAndSlice(const platform::NodeStore& store, const QString& libraryId, bool withSlice,
                      const std::function<QString()>& collectedElsewhere = {});

} // namespace storage
