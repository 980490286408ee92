#pragma once
// The program's combo boxes: Enter in an editable one never adds the typed text to its list (Qt's default
// inserts it); the program's own history code decides what the list holds. Every combo box of the program
// is one of these, those of the forms (custom widget of the .ui files) as well as those made in code.
#include <QComboBox>

namespace platform {

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);
};

} // namespace platform
