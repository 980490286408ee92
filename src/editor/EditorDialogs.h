#pragma once
// The dialogs the editing commands share (the main window's colour, font and open dialogs, and the
// print preview), as replaceable functions so that commands can be driven without a person at the screen.
// The defaults show Qt's dialogs.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace platform {
class NoteBrowser;
}

namespace editor {

struct OpenFileRequest {
    QString title;
    QString folder;
    QString fileName;
    QString filter;        // "description (pattern pattern ...)"
    bool multiple = false; // allow choosing several files
};

// A font as the program names it: the family as pages and schemes spell it ("宋体", not the installed
// font that stands for it) and the size as pages and schemes give it, in CSS pixels, so that one number
// is one size in every dialog.
struct FontChoice {
    QString family; // empty when not known (a selection of several families)
    int size = 0;   // 1 to 36; 0 when not known
    int colour = 0;    // colour number

    bool operator==(const FontChoice&) const = default;
};

struct EditorDialogs {
    // The colour dialog (full open). Starts with `initial`, or with the colour chosen last when none is
    // given; nullopt when cancelled.
    std::function<std::optional<int>(std::optional<int> initial)> pickColour;
    // The font dialog with the colour shown; opens on `initial` and gives what is chosen when confirmed
    // (an unknown family or size stays unknown unless one is chosen); nullopt when cancelled.
    std::function<std::optional<FontChoice>(const FontChoice& initial)> pickFont;
    // The open dialog (files must exist); the chosen files, empty when cancelled.
    std::function<QStringList(const OpenFileRequest& request)> openFiles;
    // The print preview of a note page.
    std::function<void(platform::NoteBrowser* browser)> printPreview;
};

// The dialogs in use; tests replace members. resetEditorDialogs() brings the Qt dialogs back.
EditorDialogs& editorDialogs();
void resetEditorDialogs();

// The filter of the picture dialogs.
QString pictureFileFilter();

} // namespace editor
