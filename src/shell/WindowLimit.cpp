/*
 * Parses the typed window limit and rewrites the menu caption with the new number.
 */
#include "shell/WindowLimit.h"

#include "platform/core/Text.h"

namespace shell {

std::optional<int> parseWindowLimit(const QString& answer)
{
    try {
        // A text that is no number throws ConvertError; it is caught and ends in nullopt, as a
        // negative number does.
        const int n = platform::strToInt(answer);
        if (n >= 0)
            return n;
    } catch (const platform::ConvertError&) {
    }
    return std::nullopt;
}

QString windowLimitCaption(const QString& caption, int limit)
{
    return caption.section(QLatin1Char(':'), 0, 0) + QStringLiteral(": ") + QString::number(limit);
}

} // namespace shell
