#pragma once
// The page settings as the main window's page set-up panel holds them, and the page text scheme files
// read into and written from those controls.
//
// Controls (found by objectName on the main window): ComboBox1..ComboBox5 (editable QComboBox: left,
// right, top, bottom margin, line height), LabelBJse1 (QLabel swatch; colour number in its property
// "Color"), ImageBJtu1 (QLabel preview; picture path in its Hint), RadioButtonBJSe / RadioButtonBJTu
// (QRadioButton), SpeedButtonPageFont (font family and the page's font size, as pixels, in its font;
// colour number in its property "FontColor"), TabSetSetTXTFA (the scheme tabs). The Tag of ComboBox1 is the loading guard:
// 1 only after a scheme was read completely.
#include "editor/PageSettings.h"

#include <QByteArray>
#include <QString>

class QLabel;
class QWidget;

namespace editor {

// The panel's current values; the built-in defaults where a control is missing.
PageSettings currentPageSettings();

// Mode 0 reads the scheme file into the controls, mode 1 writes the controls into it. Target "1" is
// the scheme of the selected tab (tab 0 "SetText.Seb" whether it exists or not; a user tab only when
// its file is there and not empty; no tab: nothing); any other target is a file path. A file that
// cannot be read or written, or a picture that cannot be loaded, is reported and stops the call (a
// stopped read leaves the guard at 0).
void TextSchemeFile(int mode, const QString& target);

// The page of a new or filtered note from the panel's current values (selecting the first scheme tab,
// which loads it, when no tab is selected). The body goes in unchanged.
QByteArray BuildNoteHtml(const QByteArray& bodyUtf8);

// The swatch colour and the font colour as the controls keep them.
int swatchColour(const QWidget* swatch);
void setSwatchColour(QWidget* swatch, int colour);
int fontColour(const QWidget* fontButton);
void setFontColour(QWidget* fontButton, int colour);
// The page font size the font button holds, in the pixels the page is written with.
int pageFontSize(const QWidget* fontButton);
// Loads a picture into the preview; false when the file is not a picture the program reads.
bool showPreviewPicture(QLabel* preview, const QString& path);

// The loading guard (the Tag of ComboBox1).
bool schemeLoaded();

} // namespace editor
