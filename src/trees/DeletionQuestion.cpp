/*
 * Builds the deletion confirmation text and orders selection keys for deletion.
 */
#include "trees/DeletionQuestion.h"

#include <algorithm>

namespace trees {

QString DeletionQuestion(const QString& question, const std::optional<QString>& libraryTitle,
                         const QStringList& titles, qsizetype noteCount)
{
    QString text = question + u'\r';
    if (libraryTitle)
        text += u'[' + *libraryTitle + QStringLiteral("]:");
    text += QString::number(noteCount) + QStringLiteral("\r\r");
    // noteCount is shown as given and only the titles are cut; 32 titles, for example, give 30
    // lines, then "......".
    const qsizetype shown = std::min<qsizetype>(titles.size(), kDeletionTitlesShown);
    for (qsizetype i = 0; i < shown; ++i)
        text += titles[i] + QStringLiteral("\r\n");
    if (titles.size() > kDeletionTitlesShown)
        text += QStringLiteral("......\r\n");
    return text;
}

QString SelectionKey(const QString& libraryId, const QString& noteId) { return libraryId + u'|' + noteId; }

QStringList SortedSelectionKeys(QStringList keys)
{
    // The sort is stable, so keys that are equal but for letter case keep their input order.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return keys;
}

} // namespace trees
