#pragma once
// Qt's file dialogs write sizes and dates in the machine's locale, whatever the program's: under a C or
// English locale "61 bytes" and English dates. Every file dialog of the application is given a view of its
// files that writes them in the program's locale (QLocale()), which the Chinese desktop makes Chinese.
#include <QObject>

class QFileDialog;

namespace platform {

// Gives the dialog the program's formats (once; a dialog with a proxy model of its own is left alone).
void useProgramFormats(QFileDialog& dialog);

// Widens the columns of the dialog's detail view, and the dialog with them, where a Chinese file name, the
// type of a file its filters offer or of a folder, a size or a date in the program's formats would be cut.
// Columns the user made wider stay as they are.
void fitDetailColumns(QFileDialog& dialog);

// Does so for every file dialog of the application before it is first shown, gives each the file-name
// box of FileDialogNames.h, and fits its columns whenever it is shown.
class FileDialogFormats : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static void install(QObject* application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace platform
