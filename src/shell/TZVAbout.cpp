#include "shell/TZVAbout.h"

#include "platform/desktop/WindowDrag.h"
#include "storage/gui/ShellOpenPath.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

QToolButton* makeButton(QWidget* parent, const char* name, const QRect& geometry, const QString& text = {})
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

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
    setFixedSize(554, 316);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 4, 554, 25);
    Panel1->setAutoFillBackground(true);
    QFont stripFont(QStringLiteral("新宋体"));
    stripFont.setPixelSize(13);
    Panel1->setFont(stripFont);
    Label5 = makeEdge(Panel1, "Label5", QRect(0, 0, 4, 25));
    SpeedButtonIco = makeButton(Panel1, "SpeedButtonIco", QRect(4, 0, 24, 25));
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
    for (QWidget* handle : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Panel1Caption),
                            static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                            static_cast<QWidget*>(Label3), static_cast<QWidget*>(Label4),
                            static_cast<QWidget*>(Label5), static_cast<QWidget*>(Label6)})
        handle->installEventFilter(this);
}

namespace {

// The size a text widget needs for its text in its font, at least its present size.
QSize neededSize(const QWidget* w)
{
    QSize size = w->size();
    if (const auto* label = qobject_cast<const QLabel*>(w); label && label->wordWrap())
        return size.expandedTo(QSize(size.width(), label->heightForWidth(size.width())));
    return size.expandedTo(w->sizeHint());
}

bool overlapHorizontally(const QRect& a, const QRect& b)
{
    return a.left() <= b.right() && b.left() <= a.right();
}

} // namespace

void TZVAbout::fitToTexts()
{
    // The body's widgets (the title strip and the edges are placed after them), in the order of the form.
    const QList<QWidget*> body = {Image1, Image2, LabelCaptain, LabelZZVJJ, LabelZZVJJ1, LabelZZVJJ2,
                                  SpeedButtonPH, SpeedButtonQQ, SpeedButtonHP, SpeedButtonClose1};
    const QSize formSize = size();
    struct Item {
        QWidget* widget;
        QRect before;
        QRect after;
    };
    QList<Item> items;
    for (QWidget* w : body)
        items.append({w, w->geometry(), QRect(w->pos(), w == Image1 || w == Image2 ? w->size() : neededSize(w))});
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.before.top() < b.before.top(); });

    // A grown widget pushes down what lay below it, keeping the gap the form had between them.
    for (qsizetype i = 0; i < items.size(); ++i) {
        int top = items[i].before.top();
        for (qsizetype j = 0; j < i; ++j) {
            const Item& above = items[j];
            if (above.before.bottom() >= items[i].before.top() || !overlapHorizontally(above.after, items[i].after))
                continue;
            const int gap = items[i].before.top() - above.before.bottom();
            top = std::max(top, above.after.bottom() + gap);
        }
        items[i].after.moveTop(top);
    }

    int right = 0;
    int bottom = 0;
    int formRight = 0;
    int formBottom = 0;
    for (const Item& item : items) {
        item.widget->setGeometry(item.after);
        right = std::max(right, item.after.right());
        bottom = std::max(bottom, item.after.bottom());
        formRight = std::max(formRight, item.before.right());
        formBottom = std::max(formBottom, item.before.bottom());
    }
    const int width = std::max(formSize.width(), right + formSize.width() - formRight);
    const int height = std::max(formSize.height(), bottom + formSize.height() - formBottom);
    if (width == formSize.width() && height == formSize.height())
        return;

    // The title strip, its buttons and the four-wide edges follow the box's new size.
    setFixedSize(width, height);
    Panel1->setGeometry(0, 4, width, Panel1->height());
    Panel1Caption->setGeometry(28, 0, width - 56, Panel1->height());
    SpeedButtonClose->move(width - 28, 0);
    Label6->move(width - 4, 0);
    Label1->setGeometry(0, 29, 4, height - 33);
    Label2->setGeometry(width - 4, 29, 4, height - 33);
    Label3->setGeometry(0, 0, width, 4);
    Label4->setGeometry(0, height - 4, width, 4);
}

QString TZVAbout::homePage()
{
    return QStringLiteral("https://quillory.example/");
}

std::function<void(TZVAbout*)>& TZVAbout::onShown()
{
    static std::function<void(TZVAbout*)> hook;
    return hook;
}

int TZVAbout::exec()
{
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
    storage::ShellOpenPath(homePage(), QString());
}

void TZVAbout::Panel1MouseDown(QMouseEvent* event, bool doubleClick)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (doubleClick) {
        close();
        return;
    }
    platform::WindowDrag::of(this)->press(event);
}

bool TZVAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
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
