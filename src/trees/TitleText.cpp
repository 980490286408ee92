/*
 * Returns a copy with every Other_Control character removed, keeping the rest in order.
 */
#include "trees/TitleText.h"

namespace trees {

QString TitleText(const QString& text)
{
    QString out = text;
    out.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return out;
}

} // namespace trees
