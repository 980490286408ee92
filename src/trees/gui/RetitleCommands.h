#pragma once
// Retitling notes and entries (in place in the notes, tags and favourites trees, or from the note
// window) and showing the active note in its tree. GUI thread only.
#include <QString>

class QObject;

namespace platform {
class VirtualTree;
class TreeNode;
} // namespace platform

namespace trees {

class RetitleCommands {
public:
    // The new-text event of TreeBJ, TreeBQ and TreeShouCang. An edited text loses its control characters
    // (TitleText) before it is compared and stored; an unchanged text changes nothing. In TreeBJ
    // the note's open window takes the title and the library is saved; TreeBQ and TreeShouCang save their
    // own file. While the tree loads only the node's Cap changes.
    static void TreeBJNewText(platform::VirtualTree* tree, platform::TreeNode* node, int column, const QString& text);
    // Starts in-place editing of the first selected node of TreeBJ.
    static void BJ_ChongMMExecute(QObject* sender);
    // Retitles the active note from its selected text or its title, in its library (and in the bin).
    static void BJChgMM2DQExecute(QObject* sender);
    // Shows the active note's node in its tree.
    static void BJgoLisExecute(QObject* sender);
};

} // namespace trees
