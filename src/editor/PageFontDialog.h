#pragma once
// The font dialog with effects: font family, style and size (1 to 36 points) and the font colour.
#include "editor/EditorDialogs.h"

#include <QDialog>

class QFontDialog;
class QToolButton;

namespace editor {

class PageFontDialog : public QDialog {
    Q_OBJECT
public:
    explicit PageFontDialog(const FontChoice& initial, QWidget* parent = nullptr);
    FontChoice choice() const;

    // Shows the dialog; the choice, or nullopt when cancelled.
    static std::optional<FontChoice> getFont(const FontChoice& initial, QWidget* parent);

private:
    void showColour();
    QFontDialog* m_fonts = nullptr;
    QToolButton* m_colourButton = nullptr;
    int m_colour = 0;
};

} // namespace editor
