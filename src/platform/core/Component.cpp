/*
 * Null-tolerant accessors for the Tag and Hint dynamic properties: on a null component the setters
 * do nothing and the getters give 0 or an empty string.
 */
#include "platform/core/Component.h"

#include <QObject>
#include <QVariant>

namespace platform {

int tag(const QObject* component)
{
    return component ? component->property("Tag").toInt() : 0;
}

void setTag(QObject* component, int value)
{
    if (component)
        component->setProperty("Tag", value);
}

QString hint(const QObject* component)
{
    return component ? component->property("Hint").toString() : QString();
}

void setHint(QObject* component, const QString& text)
{
    if (!component)
        return;
    component->setProperty("Hint", text);
    // Only a declared toolTip property is set, so no dynamic one is added to objects without it.
    if (component->metaObject()->indexOfProperty("toolTip") >= 0)
        component->setProperty("toolTip", text);
}

} // namespace platform
