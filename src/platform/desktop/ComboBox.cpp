/*
 * Each instance starts with NoInsert, so Enter never adds typed text.
 */
#include "platform/desktop/ComboBox.h"

namespace platform {

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setInsertPolicy(QComboBox::NoInsert);
}

} // namespace platform
