#pragma once
// The colour scheme of the main window: its slots and the scheme file that stores them
// (UTF-16 LE INI with a byte-order mark, section "SetColor"). Colours are TColor values, 0x00BBGGRR.
#include <QString>

namespace shell {

inline constexpr int kColorSilver = 12632256; // the inactive frame
inline constexpr int kColorCream = 15793151;  // the rest of the inactive chrome
inline constexpr int kColorLime = 65280;

struct ColorSlots {
    int frame = 16711680;        // FrameColor: edge labels and splitter (blue)
    int title = 15780518;        // TitleColor: title row, dressed boxes, about box (sky blue)
    int main = 15780518;         // MainColor: window, left bars, tool panel (sky blue)
    int tabSelected = 16776960;  // TabSelectedColor (aqua)
    int tabUnselected = 65280;   // TabUnselectedColor (lime)
    int listColor = kColorLime;  // the colour of TreeBJ, copied to the other trees
    QString listPicture;         // the trees' background picture (hint of JMLisBgImg); empty = none
    int listFont = 0;            // the trees' font colour (Tag of JMLisFontSe)
    int tool = 255;              // the tool panels' colour (Tag of JMToolSe); red in the form

    bool operator==(const ColorSlots&) const = default;
};

enum class SchemeRead { Ok, Missing, Unreadable };

// Mode 0: reads a scheme file into the slots; every key missing or not a whole number keeps the slot's
// present value, except List1BgI, whose default is empty. A missing file changes nothing.
// An unreadable file changes nothing and gives Unreadable with the error text.
SchemeRead readColorScheme(const QString& path, ColorSlots& colors, QString* error = nullptr);

// Mode 1: writes the colors into the scheme file (other keys of the file are kept), in the order
// ZhuTiS, BianKS, ColorTitLS, AnNiuSel1S, AnNiuUnSel1S, then List1BgI (and List1S deleted) when the
// list picture exists, else List1S (and List1BgI deleted), then ListFont1S and Tool1S. The file is
// replaced atomically; false with the error text when it cannot be read or written (the file stays).
bool writeColorScheme(const QString& path, const ColorSlots& colors, bool listPictureExists,
                      QString* error = nullptr);

} // namespace shell
