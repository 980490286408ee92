#pragma once
// The file-name box of Qt's own (widget) file dialog, made to hold any number of names.
//
// Qt cuts the box at 32,767 characters, and selects each typed name in the list one by one, every change
// of the selection walking the whole selection again: a few thousand pasted names keep the dialog busy
// for many minutes. Here the box has no length cap and the typed names are selected in one step, as Qt
// would leave them: exactly the names typed while the box has the focus, added to the selection else.
#include <QStringList>

class QFileDialog;

namespace platform {

// Gives the dialog's name box the handling above (once; a native dialog, without a box, is left alone).
void useFileNameBox(QFileDialog& dialog);

// The files chosen in the dialog, as absolute paths: the names in the name box when the user typed
// there last (names that are no file included, so that the caller can say which one it could not read),
// else the dialog's selection (selectedFiles), which the list makes however many files it holds.
QStringList chosenFiles(const QFileDialog& dialog);

} // namespace platform
