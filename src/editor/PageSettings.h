#pragma once
// The twelve page settings of a note page: margins, line height, background and font. The page set-up
// panel's controls hold the current values; this is their value form for building pages and for the
// page text scheme files.
#include <QString>

namespace editor {

struct PageSettings {
    // Margins and line height are the texts of their boxes, unchecked (percent values).
    QString left = QStringLiteral("5");
    QString right = QStringLiteral("5");
    QString top = QStringLiteral("2");
    QString bottom = QStringLiteral("2");
    QString lineHeight = QStringLiteral("150");
    int backgroundColour = 16777215; // colour number, white
    QString backgroundPicture;       // full path of a picture file, or empty
    bool byColour = true;            // background by colour (else by picture)
    bool byPicture = false;
    QString fontName = QStringLiteral("宋体");
    int fontSize = 12;  // written into pages with the unit px
    int fontColour = 0; // colour number, black

    bool operator==(const PageSettings&) const = default;
};

} // namespace editor
