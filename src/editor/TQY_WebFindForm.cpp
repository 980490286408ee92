/*
 * Shows a frameless find-and-replace dialog for the note that the current command targets.
 * WB_ReplaceExecute() builds the form and fills it with the note's selection, the saved combo
 * histories and the main window's colours and icons. The two replace buttons store a mode in
 * SpeedButtonTiHuanALL's tag (1 for one match, 2 for all) and then call the hidden
 * SpeedButtonFindX's handler. That handler passes the mode to FindInNote and sets the tag back to
 * 0. The title panel and the border strips take the place of a window frame: a left press drags
 * the window and a left double-click closes it.
 */
#include "editor/TQY_WebFindForm.h"

#include "editor/ActiveNoteCommand.h"
#include "editor/EditGuards.h"
#include "editor/FindInNote.h"
#include "editor/HandlerGuard.h"
#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "editor/document/BrowserDocument.h"
#include "platform/core/Component.h"
#include "platform/desktop/ComboBox.h"
#include "platform/desktop/WindowDrag.h"
#include "search/gui/RememberInCombo.h"
#include "storage/MainForm.h"
#include "storage/gui/ApplyLanguage.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

#include <memory>

namespace {

QLabel* strip(QWidget* parent, const char* name, const QRect& place)
{
    // The six strips are 4-pixel bands that draw the frameless window's border in the frame
    // colour.
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setAutoFillBackground(true);
    return label;
}

QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption, const QRect& place)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setGeometry(place);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QComboBox* historyBox(QWidget* parent, const char* name, const QRect& place)
{
    auto* box = new platform::ComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    // With no completer and NoInsert, a typed text enters the list only through RememberInCombo.
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(20);
    box->setGeometry(place);
    return box;
}

void paint(QWidget* widget, const QColor& colour)
{
    // An invalid colour leaves the widget's palette as it is.
    if (!widget || !colour.isValid())
        return;
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

// The main window's title colour (its property "TitleColor", a QColor or a colour number).
QColor titleColour()
{
    const QObject* main = storage::ZI2020Main();
    const QVariant v = main ? main->property("TitleColor") : QVariant();
    // A non-QColor value is taken as a colour number with red in the low byte: 0x0000FF gives red
    // 255, green 0, blue 0.
    if (v.canConvert<QColor>() && v.typeId() == QMetaType::QColor)
        return v.value<QColor>();
    if (v.isValid()) {
        const int c = v.toInt();
        return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
    // Without a main window or a property, the colour is invalid and paint() skips it.
    return {};
}

QColor frameColour()
{
    const QWidget* label = storage::mainComponent<QWidget>("LabelML");
    return label ? label->palette().color(label->backgroundRole()) : QColor();
}

QIcon glyphOf(const char* buttonName)
{
    const QToolButton* button = storage::mainComponent<QToolButton>(buttonName);
    return button ? button->icon() : QIcon();
}

} // namespace

TQY_WebFindForm::TQY_WebFindForm(QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("QY_WebFindForm"));
    // Closing deletes the form, so whoever creates it must not delete it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("替"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    // The layout is fixed: a top strip at y 0 to 4, the title panel at y 4 to 29, side strips at y
    // 29 to 142 and a bottom strip at y 142 to 146.
    setFixedSize(461, 146);

    Label3 = strip(this, "Label3", QRect(0, 0, 461, 4));
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 4, 461, 25);
    Panel1->setAutoFillBackground(true);
    Panel1Caption = new QLabel(Panel1);
    Panel1Caption->setObjectName(QStringLiteral("Panel1Caption"));
    Panel1Caption->setGeometry(28, 0, 405, 25);
    Panel1Caption->setAlignment(Qt::AlignCenter);
    QFont song(QStringLiteral("新宋体"));
    song.setPixelSize(13);
    Panel1Caption->setFont(song);
    // Mouse events pass through the caption to Panel1, whose event filter drags or closes the
    // window.
    Panel1Caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label5 = strip(Panel1, "Label5", QRect(0, 0, 4, 25));
    Label6 = strip(Panel1, "Label6", QRect(457, 0, 4, 25));
    SpeedButtonIco = speedButton(Panel1, "SpeedButtonIco", QString(), QRect(4, 0, 24, 25));
    SpeedButtonIco->setAutoRaise(true);
    SpeedButtonClose = speedButton(Panel1, "SpeedButtonClose", QString(), QRect(433, 0, 24, 25));
    SpeedButtonClose->setAutoRaise(true);
    Label1 = strip(this, "Label1", QRect(0, 29, 4, 113));
    Label2 = strip(this, "Label2", QRect(457, 29, 4, 113));
    Label4 = strip(this, "Label4", QRect(0, 142, 461, 4));

    LabelFindYStxt = new QLabel(QStringLiteral("查"), this);
    LabelFindYStxt->setObjectName(QStringLiteral("LabelFindYStxt"));
    LabelFindYStxt->setGeometry(15, 57, 12, 13);
    ComboBoxFind = historyBox(this, "ComboBoxFind", QRect(80, 53, 268, 21));
    LabelTiHuanTxt = new QLabel(QStringLiteral("替"), this);
    LabelTiHuanTxt->setObjectName(QStringLiteral("LabelTiHuanTxt"));
    LabelTiHuanTxt->setGeometry(15, 92, 12, 13);
    ComboBoxTiHuan = historyBox(this, "ComboBoxTiHuan", QRect(80, 88, 268, 21));

    SpeedButtonTiHuan = speedButton(this, "SpeedButtonTiHuan", QStringLiteral("替"), QRect(360, 38, 85, 29));
    SpeedButtonTiHuanALL = speedButton(this, "SpeedButtonTiHuanALL", QStringLiteral("全替"), QRect(360, 70, 85, 29));
    SpeedButtonClose1 = speedButton(this, "SpeedButtonClose1", QStringLiteral("关"), QRect(361, 103, 85, 29));
    SpeedButtonFindX = speedButton(this, "SpeedButtonFindX", QStringLiteral("查"), QRect(263, 104, 85, 29));
    // The hidden button's handler is called directly by both replace buttons.
    SpeedButtonFindX->setVisible(false);

    // Both replace handlers run inside editor::runGuarded, while the two close buttons connect
    // straight to SpeedButtonCloseClick.
    connect(SpeedButtonTiHuan, &QToolButton::clicked, this, [this] { editor::runGuarded([this] { SpeedButtonTiHuanClick(); }); });
    connect(SpeedButtonTiHuanALL, &QToolButton::clicked, this,
            [this] { editor::runGuarded([this] { SpeedButtonTiHuanALLClick(); }); });
    connect(SpeedButtonClose, &QToolButton::clicked, this, &TQY_WebFindForm::SpeedButtonCloseClick);
    connect(SpeedButtonClose1, &QToolButton::clicked, this, &TQY_WebFindForm::SpeedButtonCloseClick);
    // Only these five widgets are filtered, so the buttons and combo boxes keep their own mouse
    // handling.
    for (QWidget* w : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(Label3), static_cast<QWidget*>(Label4)})
        w->installEventFilter(this);
}

TQY_WebFindForm* TQY_WebFindForm::WB_ReplaceExecute()
{
    TTXT1* window = editor::commandTarget(true);
    // Without a target note window no dialog is made and the caller gets nullptr.
    if (!window)
        return nullptr;
    // The unique_ptr owns the form during setup; after show() ownership passes to the form itself,
    // which deletes itself on close.
    auto owned = std::make_unique<TQY_WebFindForm>(nullptr);
    TQY_WebFindForm* form = owned.get();
    storage::ApplyLanguage(form);
    // The labels take the width of their texts, as the form's labels do.
    for (QLabel* label : {form->LabelFindYStxt, form->LabelTiHuanTxt})
        label->resize(label->sizeHint().width(), label->height());
    // The selection becomes the initial search text, or empty text when nothing is selected.
    form->InitialFindText = editor::SelectionRangeOp(window->Browser, 1).value_or(QString());
    search::restoreComboHistory(form->ComboBoxFind);
    // The edit texts are set after the histories are restored, so the selection and an empty
    // replacement show rather than a history entry.
    form->ComboBoxFind->setEditText(form->InitialFindText);
    search::restoreComboHistory(form->ComboBoxTiHuan);
    form->ComboBoxTiHuan->setEditText(QString());

    const QAction* replace = storage::mainComponent<QAction>("WB_Replace");
    form->Panel1Caption->setText(replace ? replace->text() : QString());
    paint(form->Panel1, titleColour());
    for (QWidget* strip : {form->Label1, form->Label2, form->Label3, form->Label4, form->Label5, form->Label6})
        paint(strip, frameColour());
    // The title-bar close button takes the text of the lower close button as its tooltip.
    form->SpeedButtonClose->setToolTip(form->SpeedButtonClose1->text());
    form->SpeedButtonClose->setIcon(glyphOf("SpeedButtonClose"));
    form->SpeedButtonIco->setIcon(glyphOf("SpeedButtonReplace"));
    form->SpeedButtonIco->setToolTip(form->Panel1Caption->text()); // the name is shared with the about box
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - form->rect().center());
    form->show();
    return owned.release();
}

void TQY_WebFindForm::SpeedButtonTiHuanClick()
{
    // Tag 1 asks FindInNote for a single replacement; both texts are remembered after the replace
    // has run.
    platform::setTag(SpeedButtonTiHuanALL, 1);
    SpeedButtonFindXClick();
    search::RememberInCombo(ComboBoxFind->currentText(), ComboBoxFind);
    search::RememberInCombo(ComboBoxTiHuan->currentText(), ComboBoxTiHuan);
}

void TQY_WebFindForm::SpeedButtonTiHuanALLClick()
{
    // Tag 2 asks FindInNote to replace every match.
    platform::setTag(SpeedButtonTiHuanALL, 2);
    SpeedButtonFindXClick();
    search::RememberInCombo(ComboBoxFind->currentText(), ComboBoxFind);
    search::RememberInCombo(ComboBoxTiHuan->currentText(), ComboBoxTiHuan);
}

void TQY_WebFindForm::SpeedButtonFindXClick()
{
    // A note made read-only while the dialog stood open is not changed.
    if (TTXT1* window = editor::commandTarget(true)) {
        // The target is looked up again at click time, so a note closed or switched in the
        // meantime is not touched.
        const QString result = editor::FindInNote(window->Browser, platform::tag(SpeedButtonTiHuanALL),
                                                  ComboBoxFind->currentText(), ComboBoxTiHuan->currentText());
        // A non-empty result from FindInNote marks the note as modified.
        if (!result.isEmpty())
            window->IsModified = true;
    }
    // The tag is reset to 0 even when there was no target, so each replace button always sets its
    // own mode afresh.
    platform::setTag(SpeedButtonTiHuanALL, 0);
}

void TQY_WebFindForm::SpeedButtonCloseClick() { close(); }

bool TQY_WebFindForm::eventFilter(QObject* watched, QEvent* event)
{
    // The double-click is tested before the press, so a left double-click closes the form instead
    // of starting a drag.
    if (event->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        close();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press with any other button is passed on unhandled.
        if (mouse->button() != Qt::LeftButton)
            return false;
        platform::WindowDrag::of(this)->press(mouse);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Closing has no steps of its own and goes straight to QWidget, with WA_DeleteOnClose then
// deleting the form.
void TQY_WebFindForm::closeEvent(QCloseEvent* event) { QWidget::closeEvent(event); }
