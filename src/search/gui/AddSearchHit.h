#pragma once
// The rows of the search page's result tree TreeSS: one top-level node per hit, carrying a NoteNodeData
// with XID, ID, LX, Cap, ImgIn and the HitKind record in ModifyTime (Ver and Size 0, mm and CreateTime
// empty). Rows stay in the order added; nothing is saved.
#include <QString>

namespace platform {
class VirtualTree;
}

namespace search {

// Appends a row to tree (nothing without a tree).
void AddSearchHit(platform::VirtualTree* tree, const QString& xid, const QString& id, int lx, const QString& cap,
                  int imgIn, const QString& kind);
// Appends a row to the main window's TreeSS.
void AddSearchHit(const QString& xid, const QString& id, int lx, const QString& cap, int imgIn, const QString& kind);

// The shared tree events for a result tree that has none bound yet: column 0 shows Cap and the note icon,
// column 1 the icon of the hit kind, column 2 the find icon; columns 1 and 2 show no text.
void bindResultTreeEvents(platform::VirtualTree* tree);
// The image of a result row's column (normal and selected images), -1 for none.
int resultImageIndex(const QString& modifyTime, int lx, int imgIn, int column);

} // namespace search
