#pragma once
// The history of a combo box: the text goes first in its list (an entry equal to it apart from letter case
// and surrounding blanks is moved up instead, and the box then shows that entry) and the first 30 entries
// are saved, newest first, as the keys (empty values) of the settings section named after the combo box.
// The list in memory is not cut. One rewrite of the settings file; storage::FileError when it fails.
//
// A text goes into the list in its one-line form (each line break a blank). Each entry is saved as the key
// it reads back as: trimmed, up to its first "="; an entry starting with ";" is not saved. So the file
// never holds a line that reads as anything else.
#include <QString>

class QComboBox;

namespace search {

inline constexpr int kHistoryKept = 30;

void RememberInCombo(const QString& text, QComboBox* combo);

// The text with every line break (CR LF, CR, LF) replaced by one blank.
QString oneLineForm(const QString& text);
// The key under which a history entry is saved: its one-line form, up to its first "=", trimmed.
QString historyKey(const QString& entry);

// Fills an empty combo box's list from its settings section, in file order.
void restoreComboHistory(QComboBox* combo);

} // namespace search
