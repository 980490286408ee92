/*
 * An application-wide event filter that sees key, input-method and mouse events before their
 * targets do. For a note's browser it turns keys into the commands of the KeyHookRules table,
 * marks the active note modified when text is typed, and replaces the browser's right-click menu
 * with the note menu. For the main window it styles the input box when an InputBoxDressEvent
 * arrives. install adds the filter and the destructor removes it.
 */
#include "shell/MessageHook.h"

#include "shell/ControlColor.h"
#include "shell/TZI2020Main.h"
#include "ui_TZI2020Main.h"

#include "editor/EditGuards.h"
#include "editor/TTXT1.h"
#include "platform/browser/NoteBrowser.h"
#include "platform/core/Component.h"
#include "storage/gui/Dialogs.h"

#include <QApplication>
#include <QCursor>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QWebEngineView>

namespace shell {

MessageHook::MessageHook(TZI2020Main& window)
    : w(window)
{
}

MessageHook::~MessageHook()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void MessageHook::install()
{
    qApp->installEventFilter(this);
}

QString MessageHook::windowClassName(const QObject* target)
{
    if (!target)
        return {};
    // A note browser's document view is reported under the browser class name that isNoteBrowser
    // looks for; any other object gives its C++ class name without namespaces.
    if (platform::NoteBrowser::fromDocumentView(target))
        return QStringLiteral("Internet Explorer_Server");
    QString name = QString::fromLatin1(target->metaObject()->className());
    const qsizetype ns = name.lastIndexOf(QLatin1String("::"));
    return ns >= 0 ? name.mid(ns + 2) : name;
}

bool MessageHook::isNoteBrowser(const QObject* target)
{
    // Only the first four letters are compared, ignoring case.
    return windowClassName(target).left(4).toLower() == QLatin1String("inte");
}

bool MessageHook::eventFilter(QObject* watched, QEvent* event)
{
    return ApplicationEvents1Message(watched, event);
}

bool MessageHook::ApplicationEvents1Message(QObject* target, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        // Both ShortcutOverride and KeyPress go to keyDown: the first must be claimed so that the
        // window's action shortcuts cannot take a handled key first.
        if (!target->isWidgetType() || !isNoteBrowser(target))
            return false;
        return keyDown(target, static_cast<QKeyEvent*>(event), event->type() == QEvent::ShortcutOverride);
    case QEvent::InputMethod:
        // Text composed by an input method reaches the page like a typed key.
        if (target->isWidgetType() && isNoteBrowser(target)
            && !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty())
            markActiveNote();
        return false;
    case QEvent::MouseButtonPress:
        // Turning off the view's context menu on the press keeps the browser's own menu from
        // opening; the release then opens the note menu.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && target->isWidgetType()) {
            // The browser's own context menu never shows; the note menu comes on the release.
            if (platform::NoteBrowser* browser = platform::NoteBrowser::fromDocumentView(target))
                if (QWebEngineView* view = browser->view())
                    view->setContextMenuPolicy(Qt::NoContextMenu);
        }
        return false;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // A right double click is treated like a release, so a quick second right click also opens
        // the note menu.
        if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton || !target->isWidgetType()
            || !isNoteBrowser(target))
            return false;
        return rightClick(target);
    case QEvent::ContextMenu:
        // The context-menu event is consumed only when the target is the web view itself.
        return target->isWidgetType() && isNoteBrowser(target) && qobject_cast<QWebEngineView*>(target);
    default:
        break;
    }
    // The dress event is posted to the main window and is always consumed, even when no input box
    // is open.
    if (target == &w && event->type() == storage::InputBoxDressEvent::eventType())
        return dressInputBox(event);
    return false;
}

bool MessageHook::keyDown(QObject*, QKeyEvent* event, bool shortcutOverride)
{
    // System keys pass on untouched, before any conversion.
    if (isSystemKey(event->key(), event->modifiers()))
        return false;
    const bool rightSide = event->nativeScanCode() == 134; // the right Windows key on PC keyboards
    const int key = virtualKeyFromQt(event->key(), rightSide);
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const KeyDecision decision = decideKey(key, ctrl, shift);
    if (decision == KeyDecision::PassUnmarked)
        return false;
    if (decision == KeyDecision::MarkAndPass) {
        markActiveNote(); // then the actions' shortcuts, then the browser
        return false;
    }
    if (shortcutOverride) {
        // Handled keys never reach the actions' shortcuts; the command runs when the key press comes.
        event->accept();
        return true;
    }
    // Reached on the KeyPress after its ShortcutOverride was claimed, so each handled key runs its
    // command once.
    runKeyDecision(decision);
    return true;
}

void MessageHook::markActiveNote()
{
    auto* note = qobject_cast<TTXT1*>(w.ActiveMDIChild());
    // The note is marked only when editing is allowed overall and this note is editable; a child
    // that is not a note is ignored.
    if (editor::NoteIsEditable() && note && note->IsEditable)
        note->IsModified = true;
}

void MessageHook::showNoteMenuBesideSplitter()
{
    const QPoint splitter = w.ui().Splitter1->mapTo(&w, QPoint(0, 0));
    // The menu opens 55 pixels right of and 2 pixels below Splitter1's top-left corner rather than
    // at the pointer.
    w.ui().PopupMenuTxt1->popup(w.mapToGlobal(splitter + QPoint(55, 2)));
}

void MessageHook::runKeyDecision(KeyDecision decision)
{
    Ui::TZI2020Main& ui = w.ui();
    QAction* command = nullptr;
    switch (decision) {
    case KeyDecision::LineBreak:
        platform::setTag(ui.WB_LinDuan, 1);
        command = ui.WB_LinDuan;
        break;
    case KeyDecision::Delete: command = ui.WB_Del; break;
    case KeyDecision::NoteMenu: showNoteMenuBesideSplitter(); return;
    case KeyDecision::SetAll: command = ui.WB_SetAll; break;
    case KeyDecision::Bold: command = ui.WB_BOLD; break;
    case KeyDecision::Copy: command = ui.WB_Copy; break;
    case KeyDecision::Centre: command = ui.WBTxtC; break;
    case KeyDecision::Find: command = ui.WB_FIND; break;
    case KeyDecision::Italic: command = ui.WB_ITALIC; break;
    case KeyDecision::AlignLeft: command = ui.WBTxtL; break;
    case KeyDecision::AlignRight: command = ui.WBTxtR; break;
    case KeyDecision::Underline: command = ui.WB_UNDERLINE; break;
    case KeyDecision::Paste: command = ui.WB_Past; break;
    case KeyDecision::Cut: command = ui.WB_Cut; break;
    case KeyDecision::Undo: command = ui.WB_Undo; break;
    case KeyDecision::Redo: command = ui.WB_Redo; break;
    case KeyDecision::PassUnmarked:
    case KeyDecision::MarkAndPass:
    // Swallow runs nothing, yet keyDown has already reported the key as handled.
    case KeyDecision::Swallow:
        return;
    }
    if (command)
        command->trigger();
}

bool MessageHook::rightClick(QObject* target)
{
    QObject* o = target;
    TTXT1* note = nullptr;
    // Climbs at most eight parents looking for the note window that holds the browser; that note
    // is raised and the menu opens at the pointer.
    for (int step = 0; step < 8 && o && !note; ++step) {
        o = o->parent();
        note = qobject_cast<TTXT1*>(o);
    }
    // With no note above the target, the release passes on.
    if (!note)
        return false;
    note->raise();
    w.ui().PopupMenuTxt1->popup(QCursor::pos());
    return true;
}

bool MessageHook::dressInputBox(QEvent* event)
{
    const auto* dress = static_cast<storage::InputBoxDressEvent*>(event);
    // The box that runs its modal loop now is the one that posted the message; any other form is left alone.
    auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    // When no input box is the active modal widget, the event is still consumed.
    if (!box)
        return true;
    // The box takes the tray icon's hint as its title, or an empty title when there is no tray
    // icon.
    box->setWindowTitle(w.TrayIcon1 ? platform::hint(w.TrayIcon1) : QString());
    setControlColor(box, w.Colors.title);
    storage::dressInputBox(box, dress->masked(), dress->digitsOnly());
    for (QPushButton* button : box->findChildren<QPushButton*>())
        button->setCursor(Qt::PointingHandCursor);
    return true;
}

} // namespace shell
