/*
 * Builds a fixed-size, frameless dialog by hand from absolutely placed labels and tool buttons: a
 * 25-pixel title strip with its own caption and buttons, four coloured edge strips around the
 * border, two picture labels, three word-wrapped text labels and a column of buttons. The strip,
 * its caption and the six edge labels are all filtered by the dialog, so a left press on any of
 * them starts a window drag and a left double click closes the box. exec() can run a shared static
 * hook from inside the modal loop and then rejects the box if it is still shown.
 */
#include "shell/TZVAbout.h"

#include "platform/desktop/WindowDrag.h"
#include "storage/gui/ShellOpenPath.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

namespace {

// There is no layout, so each child sits at the exact pixel rectangle it is given inside the
// dialog's fixed size.
QLabel* makeLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

// The text stands beside the icon, so an icon set later sits to the left of any caption.
QToolButton* makeButton(QWidget* parent, const char* name, const QRect& geometry, const QString& text = {})
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

// An edge is an empty label that fills its background, so whatever colour its palette gets shows
// as a solid border strip.
QLabel* makeEdge(QWidget* parent, const char* name, const QRect& geometry)
{
    QLabel* edge = makeLabel(parent, name, geometry);
    edge->setAutoFillBackground(true);
    return edge;
}

} // namespace

TZVAbout::TZVAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ZVAbout"));
    // The fixed size matches the hand-placed children: the right edge Label2 at x 550 with width 4
    // ends at 554, and the bottom edge Label4 at y 312 with height 4 ends at 316.
    setFixedSize(554, 316);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The strip starts under the 4-pixel top edge Label3, and its 25 pixels end at y 29, where the
    // side edges begin (29 + 283 = 312).
    Panel1->setGeometry(0, 4, 554, 25);
    Panel1->setAutoFillBackground(true);
    QFont stripFont(QStringLiteral("新宋体"));
    stripFont.setPixelSize(13);
    Panel1->setFont(stripFont);
    Label5 = makeEdge(Panel1, "Label5", QRect(0, 0, 4, 25));
    SpeedButtonIco = makeButton(Panel1, "SpeedButtonIco", QRect(4, 0, 24, 25));
    // The caption fills the gap between the icon button (x 4 to 28) and the close button: 28 + 498
    // = 526.
    Panel1Caption = makeLabel(Panel1, "Panel1Caption", QRect(28, 0, 498, 25));
    Panel1Caption->setAlignment(Qt::AlignCenter);
    Panel1Caption->setProperty("vclClass", QStringLiteral("TPanelCaption"));
    SpeedButtonClose = makeButton(Panel1, "SpeedButtonClose", QRect(526, 0, 24, 25));
    Label6 = makeEdge(Panel1, "Label6", QRect(550, 0, 4, 25));

    Label1 = makeEdge(this, "Label1", QRect(0, 29, 4, 283));
    Label2 = makeEdge(this, "Label2", QRect(550, 29, 4, 283));
    Label3 = makeEdge(this, "Label3", QRect(0, 0, 554, 4));
    Label4 = makeEdge(this, "Label4", QRect(0, 312, 554, 4));

    Image1 = makeLabel(this, "Image1", QRect(403, 45, 122, 80));
    Image2 = makeLabel(this, "Image2", QRect(32, 45, 100, 80));
    for (QLabel* image : {Image1, Image2})
        image->setProperty("vclClass", QStringLiteral("TImage"));

    LabelCaptain = makeLabel(this, "LabelCaptain", QRect(152, 56, 161, 59));
    LabelCaptain->setAlignment(Qt::AlignCenter);
    QFont captainFont(QStringLiteral("楷体"));
    captainFont.setPixelSize(19);
    captainFont.setBold(true);
    LabelCaptain->setFont(captainFont);
    LabelZZVJJ = makeLabel(this, "LabelZZVJJ", QRect(32, 140, 338, 59));
    LabelZZVJJ->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LabelZZVJJ1 = makeLabel(this, "LabelZZVJJ1", QRect(32, 208, 338, 42));
    LabelZZVJJ2 = makeLabel(this, "LabelZZVJJ2", QRect(32, 261, 338, 34));
    LabelZZVJJ2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Wrapping lets longer text break inside the fixed 338-pixel width instead of being cut off on
    // one line.
    for (QLabel* text : {LabelZZVJJ, LabelZZVJJ1, LabelZZVJJ2})
        text->setWordWrap(true);

    SpeedButtonPH = makeButton(this, "SpeedButtonPH", QRect(403, 135, 122, 29));
    SpeedButtonQQ = makeButton(this, "SpeedButtonQQ", QRect(403, 170, 122, 29));
    SpeedButtonHP = makeButton(this, "SpeedButtonHP", QRect(403, 214, 122, 36));
    SpeedButtonClose1 = makeButton(this, "SpeedButtonClose1", QRect(403, 262, 122, 36), QStringLiteral("关"));
    SpeedButtonHP->setCursor(Qt::PointingHandCursor);
    SpeedButtonClose1->setCursor(Qt::PointingHandCursor);

    connect(SpeedButtonClose, &QToolButton::clicked, this, &TZVAbout::SpeedButtonCloseClick);
    connect(SpeedButtonClose1, &QToolButton::clicked, this, &TZVAbout::SpeedButtonCloseClick);
    connect(SpeedButtonHP, &QToolButton::clicked, this, &TZVAbout::SpeedButtonHPClick);
    // Only the strip, its caption and the edge labels are filtered. The buttons are not, so their
    // clicks still reach their own handlers.
    for (QWidget* handle : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Panel1Caption),
                            static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                            static_cast<QWidget*>(Label3), static_cast<QWidget*>(Label4),
                            static_cast<QWidget*>(Label5), static_cast<QWidget*>(Label6)})
        handle->installEventFilter(this);
}

QString TZVAbout::homePage()
{
    return QStringLiteral("https://quillory.example/");
}

// This is a function-local static: one hook shared by every box, empty until a caller assigns it
// through the returned reference.
std::function<void(TZVAbout*)>& TZVAbout::onShown()
{
    static std::function<void(TZVAbout*)> hook;
    return hook;
}

int TZVAbout::exec()
{
    // The zero-delay timer is queued before the modal loop starts, so it fires only once the loop
    // runs and the box is up. The hook is tested again in case it was cleared meanwhile, and the
    // box is rejected afterwards so exec() returns.
    if (onShown()) {
        QTimer::singleShot(0, this, [this] {
            if (onShown())
                onShown()(this);
            if (isVisible())
                reject();
        });
    }
    return QDialog::exec();
}

void TZVAbout::SpeedButtonCloseClick()
{
    close();
}

void TZVAbout::SpeedButtonHPClick()
{
    // The home page is opened with an empty second argument.
    storage::ShellOpenPath(homePage(), QString());
}

void TZVAbout::Panel1MouseDown(QMouseEvent* event, bool doubleClick)
{
    // Other buttons do nothing here, yet the filter still reports them as handled.
    if (event->button() != Qt::LeftButton)
        return;
    if (doubleClick) {
        close();
        return;
    }
    // A single press hands the event to the drag helper attached to this dialog.
    platform::WindowDrag::of(this)->press(event);
}

bool TZVAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    // Only presses and double clicks are consumed, so the watched widget never handles them.
    // Releases, moves and every other event pass on.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        Panel1MouseDown(static_cast<QMouseEvent*>(event), false);
        return true;
    case QEvent::MouseButtonDblClick:
        Panel1MouseDown(static_cast<QMouseEvent*>(event), true);
        return true;
    default:
        return false;
    }
}
