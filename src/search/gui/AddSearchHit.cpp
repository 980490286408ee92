/*
 * Builds the rows of a search result tree and answers the tree's text and image queries for them.
 * AddSearchHit appends a top-level node whose record carries the hit's fields, with the kind
 * stored in ModifyTime through hitKindRecord. bindResultTreeEvents installs callbacks that read
 * that record back. resultImageIndex turns LX, ImgIn and the kind, read back with hitKindOf, into
 * one image per column.
 */
#include "search/gui/AddSearchHit.h"

#include "platform/tree/VirtualTree.h"
#include "search/HitKind.h"
#include "storage/MainForm.h"
#include "trees/NodeRecord.h"

#include <QVariant>

namespace search {

namespace {

constexpr int kImageNote = 14;
constexpr int kImageRecycled = 17;
constexpr int kImageLibraryHit = 15;
constexpr int kImageTextHit = 49;
constexpr int kImageFind = 22;
constexpr int kChosenIconsFrom = 51;

// The image index of a menu item or action ("ImageIndex" property); -1 when it has none.
int componentImage(const char* name)
{
    const QObject* component = storage::mainComponent<QObject>(name);
    if (!component)
        return -1;
    bool ok = false;
    // A property that is absent or does not convert to an integer gives -1, not 0.
    const int index = component->property("ImageIndex").toInt(&ok);
    return ok ? index : -1;
}

} // namespace

void AddSearchHit(platform::VirtualTree* tree, const QString& xid, const QString& id, int lx, const QString& cap,
                  int imgIn, const QString& kind)
{
    if (!tree)
        return;
    // A new last top-level node, initialized and visible as addChild makes it; the rows before it are
    // initialized already, so none of them needs touching.
    platform::TreeNode* node = tree->store().appendLoadedChild(nullptr);
    tree->store().setStates(node, platform::NodeState::NewNode);
    trees::NoteNodeData& record = trees::nodeRecord(node);
    // The record is reset first so that no value left in the node's storage survives; only the
    // fields set below carry data.
    record = trees::NoteNodeData();
    record.XID = xid;
    record.ID = id;
    record.LX = lx;
    record.Cap = cap;
    record.ImgIn = imgIn;
    record.ModifyTime = hitKindRecord(kind);
    // Tells the tree the node's data changed, so the row is drawn from the filled record rather
    // than the empty one.
    tree->store().notifyChanged(node);
}

void AddSearchHit(const QString& xid, const QString& id, int lx, const QString& cap, int imgIn, const QString& kind)
{
    AddSearchHit(storage::mainComponent<platform::VirtualTree>("TreeSS"), xid, id, lx, cap, imgIn, kind);
}

int resultImageIndex(const QString& modifyTime, int lx, int imgIn, int column)
{
    switch (column) {
    case 0:
        // LX 100 always shows the recycled image, whatever ImgIn holds.
        if (lx == 100)
            return kImageRecycled;
        // Only ImgIn at or above kChosenIconsFrom is shown as itself: ImgIn 51 shows picture 51,
        // while ImgIn 50 falls back to the note image.
        return imgIn >= kChosenIconsFrom ? imgIn : kImageNote;
    case 1: {
        const QString kind = hitKindOf(modifyTime);
        // The two title-tree kinds borrow the image index of the BQInsBJ and SCIns components, so
        // they follow those components; a kind matching none of the five gives no image.
        if (kind == QLatin1String(HitKind::TreeBQ))
            return componentImage("BQInsBJ");
        if (kind == QLatin1String(HitKind::TreeShouCang))
            return componentImage("SCIns");
        if (kind == QLatin1String(HitKind::Library))
            return kImageLibraryHit;
        if (kind == QLatin1String(HitKind::Title))
            return kImageNote;
        if (kind == QLatin1String(HitKind::Text))
            return kImageTextHit;
        return -1;
    }
    case 2:
        return kImageFind;
    default:
        return -1;
    }
}

void bindResultTreeEvents(platform::VirtualTree* tree)
{
    // A tree that already has a text callback keeps all its callbacks, so a second call changes
    // nothing.
    if (!tree || tree->onGetText)
        return;
    tree->onGetText = [](platform::VirtualTree*, platform::TreeNode* node, int column) {
        const trees::NoteNodeData* record = trees::findRecord(node);
        // Only column 0 has text; a node without a record shows none.
        return record && column == 0 ? record->Cap : QString();
    };
    tree->onGetImageIndex = [](platform::VirtualTree*, platform::TreeNode* node, int column, platform::ImageKind kind) {
        const trees::NoteNodeData* record = trees::findRecord(node);
        // Only normal and selected images are answered; every other image kind, and a node without
        // a record, gets -1.
        if (!record || (kind != platform::ImageKind::Normal && kind != platform::ImageKind::Selected))
            return -1;
        return resultImageIndex(record->ModifyTime, record->LX, record->ImgIn, column);
    };
}

} // namespace search
