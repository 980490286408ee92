#include "shell/WindowGeometry.h"

#include <algorithm>

namespace shell {

int defaultHeightForWidth(int width)
{
    return (width / 16) * 9 - 80; // C++ division cuts toward zero, as the formula wants
}

QSize clampToWorkArea(const QSize& requested, const QRect& workArea)
{
    return {std::min(requested.width(), workArea.width()), std::min(requested.height(), workArea.height())};
}

QSize initialWindowSize(const QRect& workArea)
{
    const int width = clampToWorkArea({workArea.width() - 120, 0}, workArea).width();
    return clampToWorkArea({width, defaultHeightForWidth(width)}, workArea);
}

} // namespace shell
