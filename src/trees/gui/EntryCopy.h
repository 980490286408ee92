#pragma once
// A copy of a note's record as an entry of another tree (tags, favourites, the recycle bin).
#include <QString>

namespace platform {
class TreeNode;
class VirtualTree;
} // namespace platform

namespace trees {

// The note's record under id in target, below the first entry of its parent note when target holds one
// (the entry's XID then names that parent too); stamped now. nullptr without a target or a note.
platform::TreeNode* AddEntryCopy(platform::VirtualTree* target, platform::TreeNode* note, const QString& id);

} // namespace trees
