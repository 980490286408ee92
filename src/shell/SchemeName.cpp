/*
 * Rejects names that could leave the scheme folder: for example "a..b" fails on its "..", and
 * "Dark " fails on its trailing blank.
 */
#include "shell/SchemeName.h"

namespace shell {

bool isValidSchemeName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    const QChar last = name.back();
    return last != QLatin1Char('.') && !last.isSpace();
}

} // namespace shell
