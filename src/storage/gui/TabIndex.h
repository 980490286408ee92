#pragma once
// Selecting a tab from code the way the tab sets of the main window expect it: the change signal
// (currentChanged) fires once, also when the tab was already selected.
class QTabBar;

namespace storage {

void selectTabFiring(QTabBar* bar, int index);

} // namespace storage
