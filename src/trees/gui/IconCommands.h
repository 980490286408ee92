#pragma once
// Giving the selected notes of TreeBJ an icon from the submenu BJchgICO (22 items ICO0..ICO21 bound to
// ICO1Click; the clicked item's image index is the icon). GUI thread only.
#include <QString>

class QObject;

namespace trees {

class IconCommands {
public:
    static void ICO1Click(QObject* sender);

    // The icon items in menu order with their image index; the twelfth starts the second column.
    struct IconItem {
        const char* name;
        int image;
    };
    static const IconItem kIconItems[22];
    static constexpr int kIconRows = 11;
    // The image index of an icon item: its "ImageIndex" property, else the table's; -1 for none.
    static int iconItemImage(const QObject* item);
};

} // namespace trees
