#pragma once
// A menu whose items stand in columns, a new column after every `rows` items, as the class library's
// menu break does (Qt's menus break into columns only where the screen ends). The items become buttons of
// one grid that the menu shows; each button shows its action, and a click closes the menu with the menus
// it was opened from and then runs the action, as a menu item does. The actions themselves stay as they
// were, only no longer in the menu's own list.
class QMenu;

namespace platform {

void breakMenuIntoColumns(QMenu& menu, int rows);

} // namespace platform
