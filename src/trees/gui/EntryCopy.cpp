/*
 * Copies a note's record into a new node of another tree. The copy goes below the target's entry
 * for the note's parent when one is found, and its XID then also records that parent's id.
 */
#include "trees/gui/EntryCopy.h"

#include "platform/tree/VirtualTree.h"
#include "storage/RecordField.h"
#include "trees/NodeRecord.h"
#include "trees/NodeTimeStamp.h"
#include "trees/gui/NoteLocator.h"

namespace trees {

platform::TreeNode* AddEntryCopy(platform::VirtualTree* target, platform::TreeNode* note, const QString& id)
{
    if (!target || !note)
        return nullptr;
    const NoteNodeData source = nodeRecord(note);
    platform::TreeNode* parentEntry = nullptr;
    QString parentId;
    if (platform::TreeNode* parent = note->parent()) {
        parentId = nodeRecord(parent).ID;
        // Looks up the parent's id in target; when nothing is found, addChild gets a null parent.
        parentEntry = LocateNote(0, QString(), target, 1, parentId);
    }
    platform::TreeNode* entry = target->store().addChild(parentEntry);
    NoteNodeData& r = nodeRecord(entry);
    r.Cap = source.Cap;
    r.ID = id;
    r.Ver = source.Ver;
    r.ImgIn = source.ImgIn;
    r.mm = source.mm;
    r.Size = source.Size;
    r.LX = source.LX;
    r.XID = parentEntry ? source.XID + storage::recordSeparator() + parentId : source.XID;
    // One stamp serves both times, so a new entry's creation and modification times are equal.
    r.ModifyTime = NodeTimeStamp();
    r.CreateTime = r.ModifyTime;
    return entry;
}

} // namespace trees
