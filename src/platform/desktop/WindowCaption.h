#pragma once
// A top-level window's caption as the system shows it. Qt on X puts the application's name into an empty
// window title; a caption set here that is empty shows empty.
#include <QString>

class QWidget;

namespace platform {

// Sets the caption of a top-level window: exactly text, empty when text is empty. Call it before the window
// is first shown (also with an empty text) so that the window starts with no caption of its own.
void setWindowCaption(QWidget* window, const QString& text);

// The width a window needs to show its whole caption beside the title bar's icon and buttons (a title
// bar's font may be bolder than the window's).
int captionWidth(const QWidget* window);

} // namespace platform
