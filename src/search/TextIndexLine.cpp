/*
 * Builds and reads the lines of a text archive's index. make writes the id, start and length as a
 * bar record, and plainNumber accepts numbers only in the exact form make writes them.
 */
#include "search/TextIndexLine.h"

#include <limits>

namespace search {

QString TextIndexLine::make(const QString& noteId, qint64 start, qint64 length)
{
    QString line = noteId;
    line += QLatin1Char('|');
    line += QString::number(start);
    line += QLatin1Char('|');
    line += QString::number(length);
    // kFieldCount - 2 = 19 bars: one ends the length field, 18 close the empty fields.
    line += QString(kFieldCount - 2, QLatin1Char('|'));
    return line;
}

QStringView TextIndexLine::noteId(QStringView line)
{
    const qsizetype bar = line.indexOf(QLatin1Char('|'));
    return bar < 0 ? line : line.left(bar);
}

std::optional<qint64> TextIndexLine::plainNumber(QStringView text)
{
    // "0" passes; "01", "" and any text of 11 characters or more are refused.
    if (text.isEmpty() || text.size() > 10 || (text.size() > 1 && text.front() == u'0'))
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    // Ten digits cannot overflow qint64, so the bound is checked afterwards: 9999999999 is
    // refused.
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return value;
}

} // namespace search
