/*
 * Sets the icon of TreeBJ's selected notes from a clicked menu item. iconItemImage turns the item
 * into an image index, from its property or from kIconItems. ICO1Click writes that index into each
 * selected record, passes it to NoteWindowOp, saves the library tree and repaints the view.
 */
#include "trees/gui/IconCommands.h"

#include "platform/tree/VirtualTree.h"
#include "storage/gui/SaveLibraryTree.h"
#include "trees/NodeIcon.h"
#include "trees/NodeRecord.h"
#include "trees/gui/MainTrees.h"
#include "trees/gui/NoteLocator.h"

#include <QAction>
#include <QVariant>

namespace trees {

const IconCommands::IconItem IconCommands::kIconItems[22] = {
    {"ICO0", 14},  {"ICO21", 74}, {"ICO4", 56},  {"ICO1", 53},  {"ICO5", 57},  {"ICO6", 58},
    {"ICO7", 59},  {"ICO8", 63},  {"ICO18", 71}, {"ICO19", 70}, {"ICO20", 72}, {"ICO3", 73},
    {"ICO16", 67}, {"ICO10", 64}, {"ICO2", 54},  {"ICO9", 60},  {"ICO11", 61}, {"ICO12", 65},
    {"ICO13", 66}, {"ICO17", 69}, {"ICO14", 62}, {"ICO15", 68},
};

int IconCommands::iconItemImage(const QObject* item)
{
    if (!item)
        return -1;
    bool ok = false;
    const int index = item->property("ImageIndex").toInt(&ok);
    // The property is used only when it is set and converts to an int. For example, an item named
    // "ICO4" without the property gets 56 from the table.
    if (item->property("ImageIndex").isValid() && ok)
        return index;
    for (const IconItem& i : kIconItems)
        if (item->objectName() == QLatin1String(i.name))
            return i.image;
    return -1;
}

void IconCommands::ICO1Click(QObject* sender)
{
    auto* item = qobject_cast<QAction*>(sender);
    platform::VirtualTree* tree = TreeBJ();
    if (!item || !tree || tree->isEditing())
        return;
    // Hidden nodes leave the selection first, so that both the count and the loop see only the
    // visible selected notes.
    tree->deselectHiddenNodes();
    if (tree->store().selectedCount() == 0)
        return;
    const int image = iconItemImage(item);
    if (image < 0)
        return;
    // kPlainNoteImage is stored as 0; any other index is stored as it is.
    const int value = image == kPlainNoteImage ? 0 : image;
    for (platform::TreeNode* node : tree->store().selectedNodes(false)) {
        NoteNodeData& r = nodeRecord(node);
        r.ImgIn = value;
        NoteWindowOp(2, r.ID, QString::number(value));
    }
    storage::SaveLibraryTree(1, openLibraryId());
    // The view is repainted so that the new icons show.
    tree->viewport()->update();
}

} // namespace trees
