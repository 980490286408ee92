#include "editor/document/WindowHelpers.h"

#include "platform/browser/NoteBrowser.h"
#include "platform/core/Component.h"
#include "storage/MainForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>
#include <QToolButton>

namespace editor {

namespace {

QWidget* mainWindow() { return qobject_cast<QWidget*>(storage::ZI2020Main()); }

// The tree library marks its trees, so that no tree code is needed here. A tree's in-place editor is a
// control of its own.
bool isTree(const QObject* widget) { return widget->property("qyVirtualTree").toBool(); }

// The geometry of a widget in global coordinates, edges included.
QRect globalRect(const QWidget* w)
{
    return w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Touching edges count as overlap.
bool overlaps(const QRect& a, const QRect& r)
{
    return a.right() + 1 >= r.left() && r.right() + 1 >= a.left() && a.bottom() + 1 >= r.top()
           && r.bottom() + 1 >= a.top();
}

bool staysOnTop(const QWidget* w) { return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

void sendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

// Runs a slot of the control ("copy", "selectAll", ...) or, where it has none, sends the standard key.
void runOnControl(QWidget* target, const char* slot, int key, Qt::KeyboardModifiers modifiers)
{
    if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->lineEdit())
        target = combo->lineEdit();
    if (target->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(QByteArray(slot) + "()")) >= 0)
        QMetaObject::invokeMethod(target, slot, Qt::DirectConnection);
    else
        sendKey(target, key, modifiers);
}

} // namespace

void FreezeMainRedraw(bool freeze)
{
    QWidget* w = mainWindow();
    if (!w)
        return;
    if (freeze) {
        w->setUpdatesEnabled(false);
        return;
    }
    w->setUpdatesEnabled(true);
    w->update();
    for (QWidget* child : w->findChildren<QWidget*>())
        child->update();
}

MainRedrawFreeze::MainRedrawFreeze()
{
    QWidget* w = mainWindow();
    m_thaw = w && w->updatesEnabled();
    FreezeMainRedraw(true);
}

MainRedrawFreeze::~MainRedrawFreeze()
{
    if (m_thaw)
        FreezeMainRedraw(false);
}

void WaitPumpingMessages(int n)
{
    if (n < 1)
        return;
    for (int i = 0; i < 5 * n; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(2);
    }
}

void SetToggleButton(QObject* control, bool down)
{
    auto* button = qobject_cast<QToolButton*>(control);
    if (!button)
        return;
    const int tag = platform::tag(button);
    // A button latched down sits alone in an exclusive group, so that a click does not release it.
    auto* group = button->findChild<QButtonGroup*>(QStringLiteral("qyToggleGroup"), Qt::FindDirectChildrenOnly);
    button->setProperty("GroupIndex", down ? tag : 0);
    button->setProperty("AllowAllUp", !down);
    if (down) {
        if (!group) {
            group = new QButtonGroup(button);
            group->setObjectName(QStringLiteral("qyToggleGroup"));
        }
        button->setCheckable(true);
        group->setExclusive(true);
        group->addButton(button);
        button->setChecked(true);
    } else {
        if (group)
            group->removeButton(button);
        button->setChecked(false);
        button->setCheckable(false);
    }
}

bool WindowIsCovered(QWidget* window)
{
    if (!window)
        return false;
    const QRect r = globalRect(window);
    QWidget* current = window;
    while (!current->isWindow()) {
        QWidget* parent = current->parentWidget();
        if (!parent)
            break;
        // Siblings later in the parent's list stand above.
        const QObjectList& siblings = parent->children();
        bool above = false;
        for (QObject* o : siblings) {
            if (o == current) {
                above = true;
                continue;
            }
            auto* w = qobject_cast<QWidget*>(o);
            if (above && w && !w->isWindow() && w->isVisible() && overlaps(globalRect(w), r))
                return true;
        }
        current = parent;
    }
    // Among windows only the focus is known: the active window stands above the others.
    QWidget* active = QApplication::activeWindow();
    if (!active)
        return true; // another program is in front
    if (active == current)
        return false;
    return active->isVisible() && !staysOnTop(active) && overlaps(globalRect(active), r);
}

bool EditCommandForFocus(int kind)
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return false;
    if (platform::NoteBrowser::fromDocumentView(focused))
        return true; // the caller sends its own command to the browser
    if (isTree(focused)) {
        if (kind == FocusCommand::SelectAll) {
            if (auto* notes = storage::mainComponent<QAbstractItemView>("TreeBJ")) {
                notes->selectAll();
                notes->setFocus(Qt::OtherFocusReason);
            }
        }
        return false;
    }
    switch (kind) {
    case FocusCommand::SelectAll: runOnControl(focused, "selectAll", Qt::Key_A, Qt::ControlModifier); break;
    case FocusCommand::Delete: sendKey(focused, Qt::Key_Delete, Qt::NoModifier); break;
    case FocusCommand::Paste: runOnControl(focused, "paste", Qt::Key_V, Qt::ControlModifier); break;
    case FocusCommand::Cut: runOnControl(focused, "cut", Qt::Key_X, Qt::ControlModifier); break;
    case FocusCommand::Copy: runOnControl(focused, "copy", Qt::Key_C, Qt::ControlModifier); break;
    case FocusCommand::Undo: runOnControl(focused, "undo", Qt::Key_Z, Qt::ControlModifier); break;
    default: break;
    }
    return false;
}

} // namespace editor
