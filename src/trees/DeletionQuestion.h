#pragma once
// The confirmation text before notes are deleted for good, and the order in which they are deleted.
#include <QString>
#include <QStringList>
#include <optional>

namespace trees {

inline constexpr int kDeletionTitlesShown = 30;

// question, CR, "[<library title>]:" (notes tree only), the number of notes, CR CR, then the titles each
// followed by CR LF; more than 30 titles show the first 30 and a line "......".
QString DeletionQuestion(const QString& question, const std::optional<QString>& libraryTitle,
                         const QStringList& titles, qsizetype noteCount);

// A note to delete: "<library id>|<note id>".
QString SelectionKey(const QString& libraryId, const QString& noteId);

// The keys in deletion order: ascending, letter case ignored (one library's notes follow each other).
QStringList SortedSelectionKeys(QStringList keys);

} // namespace trees
