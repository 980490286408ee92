#pragma once
// Saving the open library's notes tree TreeBJ to its tree file and, unless told otherwise, its
// LibraryIndexLines as the library's slice of the catalogue. GUI thread only.
#include <QString>

namespace storage {

// treeOnly 0: saves <data>/<libraryId>.KUU from TreeBJ, then stores the collected lines (" " for an empty
// tree) with LibraryCatalogue mode 2. Any other value saves the tree file only. Returns true.
// Throws InvalidIdError for an id that is not 18 digits (an empty one included), FileError when there is
// no TreeBJ, when the tree file cannot be written (the old file stays, the catalogue is not touched), or
// when TreeBJ did not load completely from that file (a partial tree is never saved over it); errors of
// the catalogue update pass through.
bool SaveLibraryTree(int treeOnly, const QString& libraryId);

} // namespace storage
