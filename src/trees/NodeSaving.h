#pragma once
// What the trees' save-node event does with a node while its tree file is written: its record goes into
// the stream as a NodePayload and, for the notes tree, its LibraryIndexLine joins the library's index text.
#include "platform/tree/TreeNode.h"
#include "trees/NoteNodeData.h"

#include <QByteArray>
#include <QString>

namespace trees {

// Appends the node's LibraryIndexLine: Cap "%&#=" ID "@|$" LX "@|$" ImgIn, six more "@|$", "=#&%", CR.
void appendLibraryIndexLine(QString& indexText, const NoteNodeData& record);

// The save-node event of the five trees: writes the node's payload at the end of stream; when the tree is
// "TreeBJ", also appends the node's LibraryIndexLine to libraryIndexText. A node without a record writes
// an empty record.
void saveNodeEvent(const QString& treeName, const platform::TreeNode* node, QByteArray& stream,
                   QString& libraryIndexText);

} // namespace trees
