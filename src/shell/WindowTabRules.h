#pragma once
// Rules of the tab bar of note windows that need no widget: which icon a tab shows and where its close
// mark is.
namespace shell {

inline constexpr int kIconNote = 14;
inline constexpr int kIconRecycled = 17;

// Image 17 for a note in the recycle bin (LX 100), else a chosen icon (ImgIn above 50), else 14;
// 14 also when no window belongs to the tab.
int tabIconIndex(bool windowFound, int lx, int imgIn);

// The close area is the right-most 10 pixels of a tab: x greater than its right edge minus 10.
bool inTabCloseArea(int x, int tabRight);

} // namespace shell
