/*
 * Reads and writes a tab set's index and count through Qt properties. It uses "tabIndex" when the
 * component's meta-object declares that property and "currentIndex" otherwise; a null tab set
 * reads as index -1 and count 0, and writes to it do nothing.
 */
#include "editor/TabSetAccess.h"

#include <QObject>
#include <QVariant>

namespace editor {

namespace {
const char* indexProperty(const QObject* tabSet)
{
    return tabSet->metaObject()->indexOfProperty("tabIndex") >= 0 ? "tabIndex" : "currentIndex";
}
} // namespace

int tabIndex(const QObject* tabSet) { return tabSet ? tabSet->property(indexProperty(tabSet)).toInt() : -1; }

void setTabIndex(QObject* tabSet, int index)
{
    if (tabSet)
        tabSet->setProperty(indexProperty(tabSet), index);
}

int tabCount(const QObject* tabSet) { return tabSet ? tabSet->property("count").toInt() : 0; }

} // namespace editor
