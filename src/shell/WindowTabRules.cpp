/*
 * Tab-bar decisions as plain functions of numbers, with no widgets involved.
 */
#include "shell/WindowTabRules.h"

namespace shell {

int tabIconIndex(bool windowFound, int lx, int imgIn)
{
    if (!windowFound)
        return kIconNote;
    if (lx == 100)
        return kIconRecycled;
    // An icon value of 50 or below falls back to the note icon.
    return imgIn > 50 ? imgIn : kIconNote;
}

bool inTabCloseArea(int x, int tabRight)
{
    return x > tabRight - 10;
}

} // namespace shell
