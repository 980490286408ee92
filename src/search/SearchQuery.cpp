#include "search/SearchQuery.h"

#include "platform/core/Text.h"

#include "storage/RecordField.h"

namespace search {

int SplitQuery(const QString& query, QStringList& terms)
{
    const QString text = platform::trimBlanks(query);
    int mode = OneTerm;
    QChar separator;
    if (text.contains(QLatin1Char(' '))) {
        mode = AllTerms;
        separator = QLatin1Char(' ');
    } else if (text.contains(QLatin1Char('|'))) {
        mode = AnyTerm;
        separator = QLatin1Char('|');
    }
    QString lines = text;
    if (mode != OneTerm)
        lines.replace(separator, QLatin1Char('\n'));
    terms.clear();
    for (const QString& line : storage::splitLines(lines))
        if (!line.isEmpty())
            terms.append(line);
    return mode;
}

TermMatcher::TermMatcher(int mode, const QStringList& terms) : m_mode(mode)
{
    m_everything = !terms.isEmpty() && terms.first() == QLatin1String("*");
    m_lowerTerms.reserve(terms.size());
    for (const QString& t : terms)
        m_lowerTerms.append(t.toLower());
}

bool TermMatcher::matches(const QString& text) const
{
    if (m_everything)
        return true;
    if (text.isEmpty() || m_lowerTerms.isEmpty())
        return false;
    const QString lower = text.toLower();
    if (m_mode == AnyTerm) {
        for (const QString& t : m_lowerTerms)
            if (lower.contains(t))
                return true;
        return false;
    }
    for (const QString& t : m_lowerTerms)
        if (!lower.contains(t))
            return false;
    return true;
}

bool TextMatches(int mode, const QString& text, const QStringList& terms)
{
    return TermMatcher(mode, terms).matches(text);
}

} // namespace search
