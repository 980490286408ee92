#pragma once
// The program's modal boxes: an information box, a yes/no question and a one-line input box, each owned by
// the main window and titled with the caption of its title label LabelTI. GUI thread only.
#include <QChar>
#include <QEvent>
#include <QString>
#include <functional>

class QDialog;
class QInputDialog;
class QWidget;

namespace storage {

// Information icon and OK; returns when the box is closed.
void ShowInfo(const QString& text);
// Question icon, Yes and No; true for Yes.
bool AskYesNo(const QString& text);
// Posts WM_INPUTBOX_DRESS for the mode ('s' plain, 'n' digits only, 'm' masked; other modes post nothing),
// then asks with prompt + ":  " and the entry preset to proposed. Returns "[]" on cancel or close; "" when
// the trimmed entry equals proposed exactly (proposed is not trimmed); else the trimmed entry (maybe "").
// The entry rules of the mode (digits only, masked) are set on the box itself as well, so they hold
// whenever the posted message is handled.
QString AskText(QChar mode, const QString& prompt, const QString& proposed);

inline const QString kAskTextCancelled = QStringLiteral("[]");

// ---- the dressing message -----------------------------------------------------------------------------
// WM_INPUTBOX_DRESS (WM_USER + 102), posted to the main window just before the input box opens; the
// main window's message hook dresses the box that then has the focus (QApplication::activeModalWidget()).
inline constexpr int WM_INPUTBOX_DRESS = 1126;

class InputBoxDressEvent : public QEvent {
public:
    static QEvent::Type eventType(); // QEvent::User + 1126
    InputBoxDressEvent(int wParam, int lParam) : QEvent(eventType()), wParam(wParam), lParam(lParam) {}
    const int wParam; // 1 = masked entry
    const int lParam; // 1 = digits only
    bool masked() const { return wParam == 1; }
    bool digitsOnly() const { return lParam == 1; }
};

// What the message hook does to an input box besides caption and colour: the buttons get [CAP] Ok and
// [CAP] Cancel, the entry takes digits only or shows "*", and the box stays above other windows.
void dressInputBox(QInputDialog* box, bool masked, bool digitsOnly);

// ---- tests ----------------------------------------------------------------------------------------------
// With a script installed every box is still made and shown, then handed to the script from inside its
// own modal loop; the script answers it (clicks a button, types, accepts or rejects). A box the script
// leaves open is rejected (Cancel / No), so nothing ever waits for a person.
enum class DialogKind { Info, YesNo, Text };
struct DialogRequest {
    DialogKind kind;
    QString caption;  // the box's title
    QString text;     // the message, or the input box's label
    QString proposed; // the input box's preset entry
    QChar mode;       // AskText's mode
    QWidget* owner;   // the main window, or nullptr
};
using DialogScript = std::function<void(QDialog* box, const DialogRequest& request)>;
void setDialogScript(DialogScript script); // an empty function removes the script

} // namespace storage
