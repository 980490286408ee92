#pragma once
// Sizes of the borderless main window: the first size from the work area, and the clamp that every size
// set on the window passes through.
#include <QRect>
#include <QSize>

namespace shell {

// Width = work-area width - 120; height = (width div 16) * 9 - 80, the division cut toward zero.
// The width is clamped first, and the height is computed from the width the window actually took.
QSize initialWindowSize(const QRect& workArea);

// The height the formula gives for a width (used as the default of [SET] H).
int defaultHeightForWidth(int width);

// FormCanResize: a requested size is cut to the work area's width and height; never refused.
QSize clampToWorkArea(const QSize& requested, const QRect& workArea);

} // namespace shell
