/*
 * Maps a node's tree, record and shape to an image-list index. Column 0 (or a tree without
 * columns) goes by tree and note kind, column 1 by the hit kind before the first "|" of
 * ModifyTime, and column 2 gets a fixed image.
 */
#include "trees/NodeIcon.h"

namespace trees {

namespace {

int folderOr(NodeShape shape, int leaf)
{
    // Nodes with children show 12 when expanded and 11 when collapsed, whatever leaf image they
    // would otherwise have.
    if (shape.hasChildren)
        return shape.expanded ? 12 : 11;
    return leaf;
}

// Field 1 of the hit kind record, split at "|".
QString hitKind(const QString& modifyTime)
{
    const qsizetype bar = modifyTime.indexOf(u'|');
    return bar < 0 ? modifyTime : modifyTime.left(bar);
}

} // namespace

int chosenImageOr(int imgIn, int fallback)
{
    return imgIn >= kFirstChosenImage && imgIn < kImageListCount ? imgIn : fallback;
}

int nodeImageIndex(const QString& treeName, const NoteNodeData& r, NodeShape shape, int column,
                   int bqInsBJImage, int scInsImage)
{
    if (column <= 0) {
        if (treeName == u"TreeBQ")
            return folderOr(shape, 9);
        if (treeName == u"TreeShouCang")
            return folderOr(shape, 55);
        if (r.LX == 100)
            return kBinnedNoteImage;
        // An ImgIn of 79 or more fails chosenImageOr and falls through to the folder or plain note
        // image.
        if (r.ImgIn >= kFirstChosenImage) {
            const int chosen = chosenImageOr(r.ImgIn, kNoImage);
            if (chosen != kNoImage)
                return chosen;
        }
        return folderOr(shape, kPlainNoteImage);
    }
    if (column == 2)
        return 22;
    if (column == 1) {
        const QString kind = hitKind(r.ModifyTime);
        if (kind == u"TreeBQ")
            return bqInsBJImage;
        if (kind == u"TreeShouCang")
            return scInsImage;
        if (kind == u"xKU")
            return 15;
        if (kind == u"xBJ")
            return 14;
        if (kind == u"xBJx")
            return 49;
    }
    return kNoImage;
}

int noteWindowImage(const NoteNodeData& r)
{
    if (r.LX == 100)
        return kBinnedNoteImage;
    // Only LX 1 uses a chosen icon; the other kinds show the plain note image.
    if (r.LX == 1)
        return chosenImageOr(r.ImgIn, kPlainNoteImage);
    return kPlainNoteImage;
}

} // namespace trees
