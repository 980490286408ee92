#pragma once
// A stand-in main window with the components the note editor finds by name, a program folder holding
// the shipped data, scripted message boxes and editor dialogs, and note windows opened the way the note
// trees' opener does it, on the real browser engine.
#include "editor/EditorDialogs.h"
#include "support/ProgramFolder.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <optional>

class QMdiArea;
class TTXT1;

namespace platform {
class NoteBrowser;
}

namespace edtest {

struct Box {
    int kind; // storage::DialogKind
    QString text;
};

class EditorTestWindow : public QMainWindow {
public:
    EditorTestWindow();
    ~EditorTestWindow() override;

    // Opens a note window like the opener: fields, editability from the settings, design mode,
    // WB_OlRedO1, activation handler, maximised, page written, not modified.
    TTXT1* openNote(const QString& title, const QString& noteId, const QByteArray& page,
                    const QString& libraryId = QStringLiteral("111111111111111111"));

    // Message boxes: every box shown is recorded; yes/no boxes take the queued answers (then No); input
    // boxes take the queued texts (then cancel).
    QList<Box> boxes;
    QList<bool> yesNoAnswers;
    QStringList textAnswers;

    // Editor dialogs: the colour, font and files the next dialogs choose (cancelled when none are queued).
    QList<std::optional<int>> colours;
    QStringList files;
    QList<editor::FontChoice> fonts; // the font dialog's choices (cancelled when none are queued)
    editor::FontChoice lastFontInitial; // what the last font dialog opened on
    int fontDialogs = 0;
    int colourDialogs = 0;
    int fileDialogs = 0;
    int printPreviews = 0;
    QString lastFileDialogFolder;
    QString lastFileDialogTitle;
    int mergePasses = 0;

    QMdiArea* area = nullptr;
    qytest::ProgramFolder folder;

    QString programFile(const QString& relative) const { return folder.file(relative); }
    template <class T>
    T* part(const char* name) const { return findChild<T*>(QLatin1String(name)); }
};

// The page as the browser gives it back, as text.
QString pageOf(TTXT1* window);
// Runs a script in the window's page (function body, "return" for a value).
QVariant script(TTXT1* window, const QString& body);
// Selects the first occurrence of the text in the page.
void selectText(TTXT1* window, const QString& text);
// Writes a file in the program folder.
QString writeFile(const QString& path, const QByteArray& bytes);
// The bytes of a file; "<unreadable>" when it cannot be read.
QByteArray readFile(const QString& path);

} // namespace edtest
