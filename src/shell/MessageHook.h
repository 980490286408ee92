#pragma once
// The application message hook (ApplicationEvents1's message event): it sees every event before it is
// delivered. Keys typed into a note's browser become the main window's editing commands, are swallowed,
// or mark the note modified and go on (to the actions' shortcuts, then to the browser); a right click in
// a note's browser shows the note menu PopupMenuTxt1; the input box's dressing message dresses the box.
#include "shell/KeyHookRules.h"

#include <QObject>
#include <QString>

class QInputEvent;
class QKeyEvent;
class TZI2020Main;

namespace shell {

class MessageHook : public QObject {
    Q_OBJECT
public:
    explicit MessageHook(TZI2020Main& window);
    ~MessageHook() override;

    void install(); // on the application

    // The hook; true = handled (the event goes no further).
    bool ApplicationEvents1Message(QObject* target, QEvent* event);

    // Runs what the key table decided (the handlers of the main window's actions).
    void runKeyDecision(KeyDecision decision);

    // The window class a target counts as: "Internet Explorer_Server" for a note browser and the widgets
    // it is made of, "TTXT1" for a note window, else the Qt class name without its namespace.
    static QString windowClassName(const QObject* target);
    static bool isNoteBrowser(const QObject* target); // class name starting with "inte"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyDown(QObject* target, QKeyEvent* event, bool shortcutOverride);
    bool rightClick(QObject* target);
    bool dressInputBox(QEvent* event);
    void markActiveNote();
    void showNoteMenuBesideSplitter();

    TZI2020Main& w;
};

} // namespace shell
