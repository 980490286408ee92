/*
 * Shows the program's modal boxes (an information box, a yes/no question and a one-line input
 * box), titled from LabelTI and owned by the main window. Every box runs through runModal; when a
 * test script is installed, runModal hands the box to it from inside the box's own modal loop and
 * rejects any box left open. AskText sets the mode's entry rules on its box and also posts an
 * InputBoxDressEvent before the loop starts. The main window's hook later calls dressInputBox on
 * that box, which applies the same rules again and adds button texts and stay-on-top.
 */
#include "storage/gui/Dialogs.h"

#include "platform/core/Text.h"
#include "platform/desktop/MessageBox.h"
#include "platform/desktop/WindowCaption.h"

#include "storage/MainForm.h"
#include "storage/SettingValue.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QWindow>

namespace storage {

namespace {

DialogScript& script()
{
    // A single script shared by every box; setDialogScript replaces it.
    static DialogScript s;
    return s;
}

QWidget* ownerWidget() { return qobject_cast<QWidget*>(ZI2020Main()); }

QString boxCaption()
{
    const QLabel* title = mainComponent<QLabel>("LabelTI");
    return title ? title->text() : QString();
}

int runModal(QDialog& box, const DialogRequest& request)
{
    if (script()) {
        // A zero-delay timer fires only once exec() has started its loop, so the script sees a
        // shown box; the box is the timer's context, so the call is dropped if the box is gone.
        QTimer::singleShot(0, &box, [&box, request] {
            // The script is read again when the timer fires, since it may have been replaced or
            // removed meanwhile.
            const DialogScript current = script();
            if (current)
                current(&box, request);
            if (box.isVisible())
                box.reject();
        });
    }
    return box.exec();
}

void applyEntryRules(QInputDialog* box, bool masked, bool digitsOnly)
{
    if (masked) {
        box->setTextEchoMode(QLineEdit::Password);
        if (QLineEdit* edit = box->findChild<QLineEdit*>())
            edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*", not the style's dot
    }
    if (digitsOnly) {
        if (QLineEdit* edit = box->findChild<QLineEdit*>()) {
            // applyEntryRules runs both here and from dressInputBox; the existing validator is
            // kept rather than stacking a second one.
            if (!edit->validator())
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        }
    }
}

// Makes the box wide enough for its whole title (a title bar's font may be bolder) beside the title bar's
// icon and buttons; the box takes its width from its layout, so the entry is made that wide.
void fitTitle(QInputDialog* box)
{
    if (auto* entry = box->findChild<QLineEdit*>())
        entry->setMinimumWidth(platform::captionWidth(box));
}

} // namespace

QEvent::Type InputBoxDressEvent::eventType() { return QEvent::Type(QEvent::User + WM_INPUTBOX_DRESS); }

void setDialogScript(DialogScript s) { script() = std::move(s); }

void ShowInfo(const QString& text)
{
    platform::MessageBox box(QMessageBox::Information, boxCaption(), text, QMessageBox::Ok, ownerWidget());
    runModal(box, DialogRequest{DialogKind::Info, box.windowTitle(), text, QString(), QChar(), ownerWidget()});
}

bool AskYesNo(const QString& text)
{
    platform::MessageBox box(QMessageBox::Question, boxCaption(), text, QMessageBox::Yes | QMessageBox::No,
                             ownerWidget());
    runModal(box, DialogRequest{DialogKind::YesNo, box.windowTitle(), text, QString(), QChar(), ownerWidget()});
    // clickedButton() is null when the box was closed or rejected, so those count as No.
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

QString AskText(QChar mode, const QString& prompt, const QString& proposed)
{
    QWidget* owner = ownerWidget();
    // -1 means no dress event is posted. For example, 'n' gives 0/1 (digits only) and 'm' gives
    // 1/0 (masked).
    int wParam = -1;
    int lParam = -1;
    switch (mode.unicode()) {
    case 's': wParam = 0; lParam = 0; break;
    case 'n': wParam = 0; lParam = 1; break;
    case 'm': wParam = 1; lParam = 0; break;
    default: break;
    }

    QInputDialog box(owner);
    box.setWindowTitle(boxCaption());
    box.setInputMode(QInputDialog::TextInput);
    box.setLabelText(platform::MessageBox::shownText(prompt) + QStringLiteral(":  "));
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText); // the prompt as written, like the message boxes' texts
    box.setTextValue(proposed);
    applyEntryRules(&box, wParam == 1, lParam == 1);
    fitTitle(&box);

    // The event is posted before exec(), so it is handled inside the box's modal loop, while this
    // box is the active modal widget.
    if (wParam >= 0 && ZI2020Main())
        QCoreApplication::postEvent(ZI2020Main(), new InputBoxDressEvent(wParam, lParam));

    const int answer =
        runModal(box, DialogRequest{DialogKind::Text, box.windowTitle(), box.labelText(), proposed, mode, owner});
    if (answer != QDialog::Accepted)
        return kAskTextCancelled;
    const QString entry = platform::trimBlanks(box.textValue());
    // Example: with proposed "abc", an entry of " abc " trims to "abc" and returns "", while "abd"
    // is returned as it is.
    return entry == proposed ? QString() : entry;
}

void dressInputBox(QInputDialog* box, bool masked, bool digitsOnly)
{
    if (!box)
        return;
    const QString ok = languageText(lang::Ok);
    const QString cancel = languageText(lang::Cancel);
    // An empty language text keeps Qt's own button text.
    if (!ok.isEmpty())
        box->setOkButtonText(ok);
    if (!cancel.isEmpty())
        box->setCancelButtonText(cancel);
    applyEntryRules(box, masked, digitsOnly);
    fitTitle(box); // the dressing may have given it a longer title
    // A shown window takes the flag on its native window: changing the widget's flags would hide it and
    // end its modal loop.
    if (box->isVisible() && box->windowHandle())
        box->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, true);
    else
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

} // namespace storage
