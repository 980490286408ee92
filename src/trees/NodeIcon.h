#pragma once
// Which image of the main window's image list a node shows, by tree and column.
#include "trees/NoteNodeData.h"

#include <QString>

namespace trees {

inline constexpr int kNoImage = -1;
inline constexpr int kImageListCount = 79;   // icons in ImageList1
inline constexpr int kPlainNoteImage = 14;
inline constexpr int kBinnedNoteImage = 17;
inline constexpr int kFirstChosenImage = 51; // ImgIn above 50 is an icon the user chose

struct NodeShape {
    bool hasChildren = false;
    bool expanded = false;
};

// The icon of a node (normal and selected images alike). column is the tree's column, -1 where the
// tree has no columns. bqInsBJImage and scInsImage are the images of the tag and favourite commands.
// Returns kNoImage where the node shows none.
int nodeImageIndex(const QString& treeName, const NoteNodeData& record, NodeShape shape, int column,
                   int bqInsBJImage = 9, int scInsImage = 55);

// ImgIn when it names a chosen icon inside the image list, else fallback.
int chosenImageOr(int imgIn, int fallback);

// The icon of a note window when it opens: by LX and ImgIn.
int noteWindowImage(const NoteNodeData& record);

} // namespace trees
