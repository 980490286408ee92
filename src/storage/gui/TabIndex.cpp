/*
 * When index is the current one or out of range, currentChanged is emitted by hand with that
 * index, so listeners still run once.
 */
#include "storage/gui/TabIndex.h"

#include <QTabBar>

namespace storage {

void selectTabFiring(QTabBar* bar, int index)
{
    if (!bar)
        return;
    if (bar->currentIndex() != index && index >= 0 && index < bar->count())
        bar->setCurrentIndex(index); // fires currentChanged
    else
        emit bar->currentChanged(index);
}

} // namespace storage
