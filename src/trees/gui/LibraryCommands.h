#pragma once
// The libraries on the main window: the library menu PopupMenuKu (KuOP, FGF1, then one radio item per
// library whose hint is its LibraryDescriptor) and the tab bar TabSetBiJiKU, with the commands that
// create, switch, refresh, retitle and delete libraries. GUI thread only.
#include <QPoint>
#include <Qt>

class QAction;
class QObject;

namespace trees {

class LibraryCommands {
public:
    // A new library titled with KuNew's caption, opened at once; no tree file is written. Its menu item
    // is added only after the catalogue holds it: a failed catalogue write adds nothing. Where there was
    // no catalogue, the library deletion checks left are marked undecided first (NoteChecks), and when
    // that fails nothing is made.
    static void KuNewExecute(QObject* sender);
    // Opens the library of a library menu item: radio mark, KuOP's hint, TreeBJ loaded from its file,
    // its tab selected and the notes page shown. The replaced tree is not saved. Errors are shown, unless
    // the click came from clickLibraryItem.
    static void KuCK(QObject* sender);
    // Clicks a library item for a command (as the locate does) and rethrows the switch's error, so that
    // a failed switch ends the command that asked for it.
    static void clickLibraryItem(QAction* item);
    // Opens the library of the selected tab.
    static void TabSetBiJiKUClick(QObject* sender);
    // Rebuilds the menu and tabs from the catalogue and opens the first library, or makes a first library
    // with one note (remembered as [SET] L1).
    static void KuUpClick(QObject* sender);
    static void SpeedButtonKuMouseUp(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                     const QPoint& pos);
    static void KuDelClick(QObject* sender);
    static void KuChMMClick(QObject* sender);
    static void KuShowToolClick(QObject* sender);

    // The caption of the open library's menu item ("" when none).
    static QString openLibraryTitle();
};

inline void KuCK(QObject* sender) { LibraryCommands::KuCK(sender); }
inline void KuUpClick(QObject* sender) { LibraryCommands::KuUpClick(sender); }

} // namespace trees
