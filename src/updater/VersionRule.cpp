/*
 * Turns version texts into numbers: stripVersionText drops every ".", "v" and "V", and
 * versionNumber reads the rest as an optionally signed decimal that fits in qint32. The installed
 * and newest readers differ only on failure: the installed one falls back to 0, the newest one
 * throws VersionError naming the stripped rest.
 */
#include "VersionRule.h"

#include <limits>

namespace updater {

QString shortText(const QString& text, int maxChars)
{
    if (text.size() <= maxChars)
        return text;
    // The result is maxChars characters plus the ellipsis, so 45 characters cut at 40 give 41.
    return text.left(maxChars) + QChar(0x2026);
}

QString stripVersionText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c != u'.' && c != u'v' && c != u'V')
            out.append(c);
    }
    return out;
}

std::optional<qint32> versionNumber(const QString& text)
{
    const QString s = stripVersionText(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    // An empty rest or a lone sign is no number; "v." strips to "", so its installed version is 0.
    if (i == s.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // One past the qint32 maximum lets "-2147483648" through until the sign is applied, and it
        // stops the sum growing without bound.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

qint32 installedVersionNumber(const QString& text)
{
    return versionNumber(text).value_or(0);
}

qint32 newestVersionNumber(const QString& text)
{
    const auto n = versionNumber(text);
    if (!n)
        throw VersionError(QStringLiteral("'%1' is not a valid integer value.").arg(shortText(stripVersionText(text), kWholeVersionChars)));
    return *n;
}

bool isNewerVersion(const QString& newestText, const QString& installedText)
{
    return newestVersionNumber(newestText) > installedVersionNumber(installedText);
}

} // namespace updater
