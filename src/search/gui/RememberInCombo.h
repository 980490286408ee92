#pragma once
// The history of a combo box: the text goes first in its list (an entry equal to it apart from letter case
// and surrounding blanks is moved up instead, and the box then shows that entry) and the first 30 entries
// are saved, newest first, as the keys (empty values) of the settings section named after the combo box.
// The list in memory is not cut. One rewrite of the settings file; storage::FileError when it fails.
#include <QString>

class QComboBox;

namespace search {

inline constexpr int kHistoryKept = 30;

void RememberInCombo(const QString& text, QComboBox* combo);

// Fills an empty combo box's list from its settings section, in file order.
void restoreComboHistory(QComboBox* combo);

} // namespace search
