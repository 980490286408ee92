#include "editor/PageFontDialog.h"

#include "platform/browser/TColor.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace editor {

PageFontDialog::PageFontDialog(const FontChoice& initial, QWidget* parent)
    : QDialog(parent), m_colour(initial.colour)
{
    setWindowTitle(QStringLiteral("字体"));
    m_fonts = new QFontDialog(initial.font, this);
    m_fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    m_fonts->setWindowFlags(Qt::Widget);

    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(new QLabel(QStringLiteral("颜色:"), this));
    m_colourButton = new QToolButton(this);
    m_colourButton->setObjectName(QStringLiteral("FontColourButton"));
    m_colourButton->setFixedSize(48, 22);
    colourRow->addWidget(m_colourButton);
    colourRow->addStretch();
    connect(m_colourButton, &QToolButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(platform::colorFromTColor(m_colour), this);
        if (chosen.isValid()) {
            m_colour = platform::tcolorFromColor(chosen);
            showColour();
        }
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fonts);
    layout->addLayout(colourRow);
    layout->addWidget(buttons);
    showColour();
}

FontChoice PageFontDialog::choice() const
{
    FontChoice c;
    c.font = m_fonts->currentFont();
    c.font.setPointSize(qBound(1, c.font.pointSize(), 36));
    c.colour = m_colour;
    return c;
}

void PageFontDialog::showColour()
{
    m_colourButton->setStyleSheet(
        QStringLiteral("background-color: %1;").arg(platform::colorFromTColor(m_colour).name()));
}

std::optional<FontChoice> PageFontDialog::getFont(const FontChoice& initial, QWidget* parent)
{
    PageFontDialog dialog(initial, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

} // namespace editor
