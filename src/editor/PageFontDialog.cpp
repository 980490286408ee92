/*
 * A modal dialog that picks a font family, a pixel size from 1 to 36 and a colour, starting from a
 * FontChoice. Each line edit drives its list: typing selects the exact or first prefix-matching
 * item with signals blocked, and picking a list item writes its text back into the edit. Both
 * routes end in refresh, which checks the typed values, enables or disables OK and redraws the
 * sample. choice starts from the initial values, overwrites only what the edits validly name, and
 * always takes the colour. The colour button edits that colour directly as an integer converted
 * through platform::colorFromTColor.
 */
#include "editor/PageFontDialog.h"

#include "platform/browser/TColor.h"
#include "platform/desktop/FontFamilies.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace editor {

namespace {

constexpr int kSmallest = 1;
constexpr int kLargest = 36;
// These are the sizes shown in the list; any whole number in range may still be typed.
const int kListedSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36};

// The item whose text is `text` (letter case ignored), else the first that starts with it.
QListWidgetItem* itemFor(QListWidget* list, const QString& text)
{
    // Empty text selects nothing, because every item would match it as a prefix.
    if (text.isEmpty())
        return nullptr;
    QListWidgetItem* prefix = nullptr;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        // An exact match wins over an earlier prefix match: typing "Arial" with "Arial Black"
        // listed before "Arial" selects "Arial".
        if (item->text().compare(text, Qt::CaseInsensitive) == 0)
            return item;
        if (!prefix && item->text().startsWith(text, Qt::CaseInsensitive))
            prefix = item;
    }
    return prefix;
}

void selectQuietly(QListWidget* list, QListWidgetItem* item)
{
    // Signals are blocked so that the selection change does not fire currentTextChanged, which
    // would overwrite the text being typed with the item's full text.
    const QSignalBlocker block(list);
    list->setCurrentItem(item);
    if (item)
        list->scrollToItem(item);
    else
        list->clearSelection();
}

} // namespace

QStringList PageFontDialog::offeredFamilies(const QString& current)
{
    QStringList families;
    // Empty names are skipped, and duplicates are dropped ignoring letter case, so the first
    // spelling met is kept.
    const auto offer = [&families](const QString& family) {
        if (!family.isEmpty() && !families.contains(family, Qt::CaseInsensitive))
            families.append(family);
    };
    for (const platform::FamilyAlias& alias : platform::familyAliases())
        offer(alias.family);
    for (const QString& family : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(family))
            offer(family);
    // current is appended only when no earlier entry matches it, so a font in use that is neither
    // mapped nor installed can still be kept.
    offer(current.trimmed());
    return families;
}

PageFontDialog::PageFontDialog(const FontChoice& initial, QWidget* parent)
    : QDialog(parent), m_initial(initial), m_colour(initial.colour)
{
    setWindowTitle(QStringLiteral("字体"));

    m_familyEdit = new QLineEdit(this);
    m_familyEdit->setObjectName(QStringLiteral("FontFamilyEdit"));
    m_families = new QListWidget(this);
    m_families->setObjectName(QStringLiteral("FontFamilyList"));
    m_families->addItems(offeredFamilies(initial.family));
    m_families->setMinimumWidth(200);

    m_sizeEdit = new QLineEdit(this);
    m_sizeEdit->setObjectName(QStringLiteral("FontSizeEdit"));
    // The validator limits typing to 1..36, but the edit can still hold intermediate text, so
    // typedSize checks the range again.
    m_sizeEdit->setValidator(new QIntValidator(kSmallest, kLargest, m_sizeEdit));
    m_sizes = new QListWidget(this);
    m_sizes->setObjectName(QStringLiteral("FontSizeList"));
    for (int size : kListedSizes)
        m_sizes->addItem(QString::number(size));
    m_sizes->setMaximumWidth(72);

    m_colourButton = new QToolButton(this);
    m_colourButton->setObjectName(QStringLiteral("FontColourButton"));
    m_colourButton->setFixedSize(48, 22);
    connect(m_colourButton, &QToolButton::clicked, this, [this] {
        // A cancelled colour dialog gives an invalid colour and leaves m_colour unchanged.
        const QColor chosen = QColorDialog::getColor(platform::colorFromTColor(m_colour), this);
        if (chosen.isValid()) {
            m_colour = platform::tcolorFromColor(chosen);
            showColour();
        }
    });

    m_sample = new QLabel(QStringLiteral("AaBbYyZz 中文字体"), this);
    m_sample->setObjectName(QStringLiteral("FontSample"));
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setFrameShape(QFrame::StyledPanel);
    m_sample->setMinimumHeight(56);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral("字体(&F):"), m_familyEdit), 0, 0);
    grid->addWidget(label(QStringLiteral("大小(&S):"), m_sizeEdit), 0, 1);
    grid->addWidget(m_familyEdit, 1, 0);
    grid->addWidget(m_sizeEdit, 1, 1);
    grid->addWidget(m_families, 2, 0);
    grid->addWidget(m_sizes, 2, 1);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(label(QStringLiteral("颜色(&C):"), m_colourButton));
    colourRow->addWidget(m_colourButton);
    colourRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(colourRow);
    layout->addWidget(new QLabel(QStringLiteral("示例："), this));
    layout->addWidget(m_sample);
    layout->addWidget(m_buttons);

    connect(m_familyEdit, &QLineEdit::textEdited, this, [this] { followFamily(); });
    connect(m_sizeEdit, &QLineEdit::textEdited, this, [this] { followSize(); });
    // setText does not emit textEdited, so copying the item's text into the edit does not loop
    // back into followFamily.
    connect(m_families, &QListWidget::currentTextChanged, this, [this](const QString& family) {
        m_familyEdit->setText(family);
        refresh();
    });
    connect(m_sizes, &QListWidget::currentTextChanged, this, [this](const QString& size) {
        m_sizeEdit->setText(size);
        refresh();
    });

    // A size outside 1..36 leaves the box empty, which typedSize reads as 0.
    m_familyEdit->setText(initial.family.trimmed());
    if (initial.size >= kSmallest && initial.size <= kLargest)
        m_sizeEdit->setText(QString::number(initial.size));
    // Called directly because setText emits no textEdited; these calls select the initial items
    // and set the first state of OK.
    followFamily();
    followSize();
    showColour();
    m_familyEdit->setFocus();
    m_familyEdit->selectAll();
}

std::optional<QString> PageFontDialog::typedFamily() const
{
    const QString text = m_familyEdit->text().trimmed();
    // Empty text gives an empty family, which is different from nullopt for text that names no
    // offered family. A match returns the list's own spelling.
    if (text.isEmpty())
        return QString();
    for (int i = 0; i < m_families->count(); ++i)
        if (m_families->item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
            return m_families->item(i)->text();
    return std::nullopt;
}

std::optional<int> PageFontDialog::typedSize() const
{
    const QString text = m_sizeEdit->text().trimmed();
    // 0 marks an empty box; text that is not a number or is out of range gives nullopt.
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int size = text.toInt(&ok);
    if (!ok || size < kSmallest || size > kLargest)
        return std::nullopt;
    return size;
}

void PageFontDialog::followFamily()
{
    selectQuietly(m_families, itemFor(m_families, m_familyEdit->text().trimmed()));
    refresh();
}

void PageFontDialog::followSize()
{
    selectQuietly(m_sizes, itemFor(m_sizes, m_sizeEdit->text().trimmed()));
    refresh();
}

void PageFontDialog::refresh()
{
    const std::optional<QString> family = typedFamily();
    const std::optional<int> size = typedSize();
    // An empty box keeps what was not known; it cannot take away what was.
    const bool familyOk = family && (!family->isEmpty() || m_initial.family.trimmed().isEmpty());
    // For example, with an initial size of 12 and an empty size box, size is 0 and OK is disabled;
    // with an initial size of 0, the empty box is accepted.
    const bool sizeOk = size && (*size > 0 || m_initial.size <= 0);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(familyOk && sizeOk);

    // Starts from the dialog's own font, so only the named family and size change in the sample.
    QFont sample = font();
    if (family && !family->isEmpty())
        sample.setFamily(*family);
    if (size && *size > 0)
        sample.setPixelSize(*size); // the size the page gives the text
    m_sample->setFont(sample);
}

FontChoice PageFontDialog::choice() const
{
    // An empty or unmatched box keeps the initial family or size.
    FontChoice c = m_initial;
    if (const std::optional<QString> family = typedFamily(); family && !family->isEmpty())
        c.family = *family;
    if (const std::optional<int> size = typedSize(); size && *size > 0)
        c.size = *size;
    c.colour = m_colour;
    return c;
}

void PageFontDialog::showColour()
{
    m_colourButton->setStyleSheet(
        QStringLiteral("background-color: %1;").arg(platform::colorFromTColor(m_colour).name()));
    QPalette p = m_sample->palette();
    p.setColor(QPalette::WindowText, platform::colorFromTColor(m_colour));
    m_sample->setPalette(p);
}

std::optional<FontChoice> PageFontDialog::getFont(const FontChoice& initial, QWidget* parent)
{
    PageFontDialog dialog(initial, parent);
    // Any result other than Accepted, such as Escape or Cancel, gives nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

} // namespace editor
