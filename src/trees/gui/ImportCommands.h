#pragma once
// Importing text files as new top-level notes of the open library (BJDaoRu). GUI thread only.
#include <QStringList>

#include <functional>

class QFileDialog;
class QObject;

namespace trees {

class ImportCommands {
public:
    // Every chosen file becomes a note titled by its name without its extension. The notes' files are
    // made durable together, then the library is saved once and a merge pass started, also when a file
    // cannot be read or its note's files cannot be written: the notes made before it are kept, then the
    // error is shown. When the files cannot be made durable or the library cannot be saved, every note
    // of the import is taken back with its files and the library stays as it was; only a tree file that
    // could not be put back and still names the new notes keeps them, with their files, in the tree too.
    static void BJDaoRuExecute(QObject* sender);

    // Shows the prepared open dialog and gives the chosen files (none when cancelled). Replaceable so that
    // tests can answer the dialog.
    using FileChooser = std::function<QStringList(QFileDialog& dialog)>;
    static void setFileChooser(FileChooser chooser); // an empty function restores the dialog

    static constexpr const char* kFilter = "*.TXT,*.MBL,*.LOG,*.BAT,*.INI (*.txt *.log *.bat *.mbl *.ini)";
};

} // namespace trees
