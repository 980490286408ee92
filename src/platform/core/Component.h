#pragma once
// The Tag and Hint of any component (action, menu item, button, form), kept as dynamic properties so
// that handlers can share state through them. Setting a hint also sets the tool tip where there is one.
#include <QString>

class QObject;

namespace platform {

int tag(const QObject* component);
void setTag(QObject* component, int value);
QString hint(const QObject* component);
void setHint(QObject* component, const QString& text);

} // namespace platform
