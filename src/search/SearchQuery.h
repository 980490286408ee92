#pragma once
// The query grammar and the matching rule of the searches.
#include "search/FindBytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace search {

// How the terms combine.
enum MatchMode : int {
    OneTerm = 0,  // the whole query is one term
    AllTerms = 1, // the query held spaces: every term must occur
    AnyTerm = 2,  // the query held bars and no space: one term is enough
};

// Trims the characters up to U+0020 from both ends; then splits at spaces (U+0020 only; AllTerms) or,
// when there is none, at bars (AnyTerm); else the whole text is one term (OneTerm). Empty terms are
// dropped, letter case is kept. terms is cleared first and may come back empty (a query of bars only).
int SplitQuery(const QString& query, QStringList& terms);

// True when the first term is exactly "*" (any text, the empty one too); otherwise false for an empty
// text or no terms, else whether every term (OneTerm, AllTerms) or at least one (AnyTerm) occurs in the
// text, both lower-cased (Unicode), anywhere.
bool TextMatches(int mode, const QString& text, const QStringList& terms);

// The same with the terms lower-cased once beforehand (a search tests many texts).
class TermMatcher {
public:
    TermMatcher(int mode, const QStringList& terms);
    bool matches(const QString& text) const;
    // The same for a text lower-cased beforehand with QString::toLower.
    bool matchesLowered(const QString& lowered) const;

private:
    int m_mode;
    bool m_everything = false;
    QStringList m_lowerTerms;
};

// The same for texts that were lower-cased beforehand into UTF-8 (lowerUtf8): matches(lowerUtf8(t)) equals
// TermMatcher::matches(QString::fromUtf8(t)). The terms are compared as UTF-8 bytes, which on well-formed
// text finds exactly the substrings UTF-16 would; a term that UTF-8 cannot carry (a lone surrogate) is
// compared in UTF-16. Thread-safe once made.
class LoweredTextMatcher {
public:
    LoweredTextMatcher(int mode, const QStringList& terms);
    bool matches(QByteArrayView loweredUtf8) const;

private:
    int m_mode;
    bool m_everything = false;
    bool m_inUtf16 = false;
    std::vector<ByteFinder> m_terms;
    QStringList m_lowerTerms;
};

} // namespace search
