/*
 * Turns a typed query into a mode and terms, then tests texts against them. SplitQuery picks the
 * mode from the separators present. TermMatcher lower-cases the terms once for QString texts.
 * LoweredTextMatcher also keeps them as UTF-8 byte finders for texts already lowered into UTF-8,
 * and falls back to UTF-16 when a term cannot round-trip. Both take a first term of "*" as
 * matching everything.
 */
#include "search/SearchQuery.h"

#include "platform/core/Text.h"

#include "storage/RecordField.h"

#include <QStringDecoder>

#include <algorithm>

namespace search {

int SplitQuery(const QString& query, QStringList& terms)
{
    const QString text = platform::trimBlanks(query);
    int mode = OneTerm;
    QChar separator;
    // Spaces win over bars: "a b|c" gives AllTerms with "a" and "b|c", while "a|b" gives AnyTerm
    // with "a" and "b".
    if (text.contains(QLatin1Char(' '))) {
        mode = AllTerms;
        separator = QLatin1Char(' ');
    } else if (text.contains(QLatin1Char('|'))) {
        mode = AnyTerm;
        separator = QLatin1Char('|');
    }
    QString lines = text;
    // The separator becomes a line break so that one line splitter cuts the terms. Empty pieces
    // left by doubled separators are skipped below.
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
    return matchesLowered(text.toLower());
}

bool TermMatcher::matchesLowered(const QString& lower) const
{
    if (m_everything)
        return true;
    if (lower.isEmpty() || m_lowerTerms.isEmpty())
        return false;
    if (m_mode == AnyTerm) {
        for (const QString& t : m_lowerTerms)
            if (lower.contains(t))
                return true;
        return false;
    }
    // OneTerm and AllTerms share this loop, in which each term must occur.
    for (const QString& t : m_lowerTerms)
        if (!lower.contains(t))
            return false;
    return true;
}

LoweredTextMatcher::LoweredTextMatcher(int mode, const QStringList& terms) : m_mode(mode)
{
    m_everything = !terms.isEmpty() && terms.first() == QLatin1String("*");
    for (const QString& t : terms) {
        const QString lower = t.toLower();
        QByteArray utf8 = lower.toUtf8();
        // A lone surrogate does not survive the UTF-8 round trip. One such term sends every
        // comparison through UTF-16.
        if (QString::fromUtf8(utf8) != lower)
            m_inUtf16 = true;
        m_lowerTerms.append(lower);
        m_terms.emplace_back(std::move(utf8));
    }
}

bool LoweredTextMatcher::matches(QByteArrayView loweredUtf8) const
{
    if (m_everything)
        return true;
    if (loweredUtf8.isEmpty() || m_terms.empty())
        return false;
    if (m_inUtf16) {
        // A byte-order mark at the start of lowered text is text: the decoder dropped the original one.
        QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        const QString text = decode(loweredUtf8);
        const auto contains = [&](const QString& t) { return text.contains(t); };
        return m_mode == AnyTerm ? std::any_of(m_lowerTerms.begin(), m_lowerTerms.end(), contains)
                                 : std::all_of(m_lowerTerms.begin(), m_lowerTerms.end(), contains);
    }
    const char* const text = loweredUtf8.data();
    const size_t size = size_t(loweredUtf8.size());
    // With one term, any and all agree, so this test also serves AnyTerm.
    if (m_mode != AnyTerm || m_terms.size() == 1)
        return std::all_of(m_terms.begin(), m_terms.end(),
                           [&](const ByteFinder& t) { return t.find(text, size) != nullptr; });
    // Several terms, one enough: every term looked for in one stretch of text while it is in the cache, so
    // that the text is read from memory once. A stretch is followed by the bytes an occurrence starting in
    // it can reach.
    constexpr size_t kStretch = 16 * 1024;
    for (size_t at = 0; at < size; at += kStretch)
        for (const ByteFinder& t : m_terms) {
            // With a 5-byte term, the stretch at 0 is searched up to byte 16388, so an occurrence
            // that starts at byte 16383 is seen whole.
            const size_t end = std::min(size, at + kStretch + size_t(t.needle().size()) - 1);
            if (t.find(text + at, end - at))
                return true;
        }
    return false;
}

bool TextMatches(int mode, const QString& text, const QStringList& terms)
{
    // A new matcher is built on each call.
    return TermMatcher(mode, terms).matches(text);
}

} // namespace search
