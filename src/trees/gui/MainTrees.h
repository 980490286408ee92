#pragma once
// The main window's trees, library menu and images as the tree commands reach them (by objectName on
// storage::ZI2020Main()), and the open library read from the hint of KuOP.
#include <QIcon>
#include <QList>
#include <QString>

class QAction;
class QMenu;

namespace platform {
class VirtualTree;
class TreeNode;
} // namespace platform

namespace trees {

platform::VirtualTree* TreeBJ();          // notes of the open library
platform::VirtualTree* TreeBQ();          // tags
platform::VirtualTree* TreeShouCang();    // favourites
platform::VirtualTree* TreeHuiShouZhan(); // recycle bin
platform::VirtualTree* TreeSS();          // search results

// The open library: the LibraryDescriptor in the hint of KuOP ("" when none is open), its field 2 (the
// library id) and field 1 (the menu index; -1 when it is no number).
QString openLibraryDescriptor();
QString openLibraryId();
int openLibraryMenuIndex();

QMenu* libraryMenu();                // PopupMenuKu
QList<QAction*> libraryMenuItems();  // every item of PopupMenuKu (KuOP and FGF1 first)
inline constexpr int kFirstLibraryItem = 2;

// The pictures of ImageList1 (empty without one).
QList<QIcon> mainImages();
// The image index of a menu item or action ("ImageIndex" property), else fallback.
int componentImageIndex(const char* name, int fallback);

// The node's text as the trees show it.
QString nodeCaption(const platform::TreeNode* node);

// Left page indexes of TabSetTL.
namespace LeftPage {
inline constexpr int Notes = 0;
inline constexpr int Tags = 1;
inline constexpr int RecycleBin = 3;
inline constexpr int Favourites = 4;
} // namespace LeftPage
// Shows a page of the left panel (its change handler runs even when the page was shown).
void showLeftPage(int index);

} // namespace trees
