#pragma once
// The font dialog of the page set-up panel and of the note's font command: a family, a size (1 to 36,
// in the pixels of the note page, as the page set-up keeps it) and the font colour. Families are offered by the names the program uses (the mapped Windows
// families first, then the installed ones); the dialog opens on the current font as the program names it.
// Escape cancels the whole dialog and Enter confirms it; OK needs a family and a size the dialog offers.
#include "editor/EditorDialogs.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace editor {

class PageFontDialog : public QDialog {
    Q_OBJECT
public:
    explicit PageFontDialog(const FontChoice& initial, QWidget* parent = nullptr);
    FontChoice choice() const;

    // Every family offered: the mapped names, then the installed families, then `current` when it is
    // neither (so that the font in use can be kept).
    static QStringList offeredFamilies(const QString& current);

    // Shows the dialog; the choice, or nullopt when cancelled.
    static std::optional<FontChoice> getFont(const FontChoice& initial, QWidget* parent);

private:
    std::optional<QString> typedFamily() const; // the offered family the box names; empty text: none
    std::optional<int> typedSize() const;        // 1 to 36; 0 for an empty box
    void followFamily();
    void followSize();
    void refresh();
    void showColour();

    FontChoice m_initial;
    QLineEdit* m_familyEdit = nullptr;
    QListWidget* m_families = nullptr;
    QLineEdit* m_sizeEdit = nullptr;
    QListWidget* m_sizes = nullptr;
    QToolButton* m_colourButton = nullptr;
    QLabel* m_sample = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    int m_colour = 0;
};

} // namespace editor
