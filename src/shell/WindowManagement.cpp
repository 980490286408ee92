/*
 * Handles the commands on the MDI note windows as a group: closing sets of windows, pinning the
 * active one, editing the window limit, and switching between tiling and cascading. bind connects
 * the menu actions and installs an event filter that turns a release on the SBPLWli button into
 * SBPLWliMouseUp. A TTXT1 keeps its pin through its own pinned state, and any other window keeps
 * it in the ShowHint property. The left and right close commands find windows by their Tag, which
 * RebuildWindowTabs sets to the tab index + 1.
 */
#include "shell/WindowManagement.h"

#include "shell/ExceptionBox.h"
#include "shell/NoteWindowFrames.h"
#include "shell/TZI2020Main.h"
#include "shell/TabSet.h"
#include "shell/WindowLimit.h"
#include "ui_TZI2020Main.h"

#include "editor/TTXT1.h"
#include "platform/core/Component.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"
#include "storage/gui/Dialogs.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace shell {

namespace {
const storage::SettingKey kWindowsMaxInvalid{storage::lang::kMsg, "WindowsMaxInvalid"};

// A QPointer entry becomes null when its window is destroyed, so closeEach skips windows that an
// earlier close in the same run took down.
QList<QPointer<QMdiSubWindow>> snapshot(const QList<QMdiSubWindow*>& windows)
{
    QList<QPointer<QMdiSubWindow>> list;
    for (QMdiSubWindow* window : windows)
        list.append(window);
    return list;
}

bool pinned(const QMdiSubWindow* window)
{
    if (const auto* note = qobject_cast<const TTXT1*>(window))
        return note->pinned();
    // An unset ShowHint property reads as false, so a window that was never pinned counts as
    // unpinned.
    return window && window->property("ShowHint").toBool();
}

void setPinned(QMdiSubWindow* window, bool on)
{
    if (auto* note = qobject_cast<TTXT1*>(window))
        note->setPinned(on);
    else if (window)
        window->setProperty("ShowHint", on);
}
} // namespace

WindowManagement::WindowManagement(TZI2020Main& window)
    : w(window)
{
}

void WindowManagement::bind()
{
    Ui::TZI2020Main& ui = w.ui();
    connect(ui.PopupMenuBJTIT, &QMenu::aboutToShow, this, &WindowManagement::PopupMenuBJTITPopup);
    connect(ui.MDIChildNoclose, &QAction::triggered, this, guardedSlot([this] { MDIChildNocloseClick(); }));
    connect(ui.MDIChildCUclose, &QAction::triggered, this, guardedSlot([this] { MDIChildCUcloseClick(); }));
    connect(ui.MDIChildAllClose, &QAction::triggered, this, guardedSlot([this] { MDIChildAllCloseClick(); }));
    connect(ui.MDIChildLeftClose, &QAction::triggered, this, guardedSlot([this] { MDIChildLeftCloseClick(); }));
    connect(ui.MDIChildRclose, &QAction::triggered, this, guardedSlot([this] { MDIChildRcloseClick(); }));
    connect(ui.WindowsMax, &QAction::triggered, this, guardedSlot([this] { WindowsMaxClick(); }));
    ui.SBPLWli->installEventFilter(this);
}

void WindowManagement::closeEach(const QList<QPointer<QMdiSubWindow>>& windows)
{
    for (const QPointer<QMdiSubWindow>& window : windows) {
        // The qyClosing mark stops a window from being asked to close again while its own close is
        // still running, for example when a close handler starts another group close.
        if (window && !window->property("qyClosing").toBool()) {
            window->setProperty("qyClosing", true); // a window asked once is not asked again
            window->close();
            // close may destroy the window, so the pointer is checked again before the mark is
            // cleared; a window that refused to close can be asked again later.
            if (window)
                window->setProperty("qyClosing", QVariant());
        }
    }
}

void WindowManagement::PopupMenuBJTITPopup()
{
    if (QMdiSubWindow* active = w.ActiveMDIChild())
        w.ui().MDIChildNoclose->setChecked(pinned(active));
}

void WindowManagement::MDIChildNocloseClick()
{
    QMdiSubWindow* active = w.ActiveMDIChild();
    QAction* item = w.ui().MDIChildNoclose;
    if (!active) {
        item->setChecked(!item->isChecked()); // nothing changes: undo the click's own toggle
        return;
    }
    // The new state comes from the window, not from the action's check mark, so a mark that is out
    // of step with the window cannot flip it the wrong way.
    const bool pin = !pinned(active);
    item->setChecked(pin);
    setPinned(active, pin);
}

void WindowManagement::MDIChildCUcloseClick()
{
    QMdiSubWindow* active = w.ActiveMDIChild();
    QList<QMdiSubWindow*> others = w.MDIChildren();
    // When no window is active, removeAll finds nothing to remove, and every window is asked to
    // close.
    others.removeAll(active);
    closeEach(snapshot(others));
}

void WindowManagement::MDIChildAllCloseClick()
{
    closeEach(snapshot(w.MDIChildren()));
}

void WindowManagement::MDIChildLeftCloseClick()
{
    const int t = w.ui().TabSet1->tabIndex();
    // No tab is selected at -1, and nothing lies left of the first tab at 0.
    if (t <= 0)
        return;
    QList<QMdiSubWindow*> left;
    for (QMdiSubWindow* child : w.MDIChildren()) {
        const int tag = platform::tag(child);
        // Tags 1 to t belong to tab indexes 0 to t-1, the tabs left of selected tab t. For
        // example, with t = 2 the windows with tags 1 and 2 close and tag 3 stays.
        if (tag >= 1 && tag <= t)
            left.append(child);
    }
    closeEach(snapshot(left));
}

void WindowManagement::MDIChildRcloseClick()
{
    const int t = w.ui().TabSet1->tabIndex();
    // Nothing lies right of the last tab, and -1 means no tab is selected.
    if (t < 0 || t >= w.ui().TabSet1->count() - 1)
        return;
    QList<QMdiSubWindow*> right;
    for (QMdiSubWindow* child : w.MDIChildren()) {
        // Tag - 1 is the window's tab index. For example, with t = 1 the windows with tags 3 and
        // up close.
        if (platform::tag(child) - 1 > t)
            right.append(child);
    }
    closeEach(snapshot(right));
}

void WindowManagement::WindowsMaxClick()
{
    QAction* item = w.ui().WindowsMax;
    const int current = platform::tag(item);
    // The current limit is read from the action's Tag and offered as the default answer.
    const QString answer = storage::AskText(u'n', item->text(), QString::number(current));
    // Cancelling or clearing the answer changes nothing and shows no message.
    if (answer == storage::kAskTextCancelled || answer.isEmpty())
        return;
    const std::optional<int> limit = parseWindowLimit(answer);
    if (!limit) {
        // The limit, the setting and the caption stay as they were.
        storage::ShowInfo(storage::languageText(kWindowsMaxInvalid) + QStringLiteral("\r\r") + answer);
        return;
    }
    platform::setTag(item, *limit);
    // The accepted limit goes to the Tag, which the next click reads back, to the stored setting,
    // and to the caption.
    storage::writeSetting(storage::settings::WindowsMax, QString::number(*limit));
    item->setText(windowLimitCaption(item->text(), *limit));
}

void WindowManagement::tileVertically()
{
    // Side by side, each window the full height of the frame.
    QMdiArea* area = w.mdiArea();
    QList<QMdiSubWindow*> windows;
    // Creation order sets the left-to-right order; minimized and hidden windows get no column.
    for (QMdiSubWindow* child : area->subWindowList(QMdiArea::CreationOrder))
        if (!child->isMinimized() && child->isVisible())
            windows.append(child);
    if (windows.isEmpty())
        return;
    const QRect r = area->viewport()->rect();
    const int n = int(windows.size());
    // Integer division can leave a remainder, which goes to the last column. For example, 1000
    // pixels for 3 windows give widths 333, 333 and 334.
    const int width = std::max(1, r.width() / n);
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* child = windows[i];
        NoteWindowFrames::showFramed(child);
        child->setGeometry(QRect(r.left() + i * width, r.top(), i == n - 1 ? r.width() - i * width : width,
                                 r.height()));
    }
}

void WindowManagement::cascade()
{
    // Qt's own cascade gives every window its size hint, which for a note window is a bare title strip.
    // Here each window is as large as the frame less the offsets of the stack, and a stack never gets so
    // deep that its windows drop below half the frame: further windows start a new stack at the top left.
    QMdiArea* area = w.mdiArea();
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* child : area->subWindowList(QMdiArea::StackingOrder)) {
        NoteWindowFrames::showFramed(child);
        if (child->isVisible())
            windows.append(child);
    }
    if (windows.isEmpty())
        return;
    const QRect r = area->viewport()->rect();
    // Stacked windows are offset by one title bar height, taken from the first window and at least
    // 1 pixel.
    const int step = std::max(1, windows.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr,
                                                                       windows.first()));
    const int n = int(windows.size());
    // A stack is capped so that its deepest offset stays within half the frame's smaller side. For
    // example, an 800x600 frame with a 30-pixel step allows 600/2/30 + 1 = 11 windows.
    const int deepest = std::max(1, std::min(r.width(), r.height()) / 2 / step + 1);
    const int depth = std::min(n, deepest);
    // Every window gets the same size: the frame less the offset of the deepest window in a stack,
    // so the last window of a full stack still ends at the frame's edge. For example, 800x600 with
    // depth 11 and step 30 gives 500x300.
    const QSize size(std::max(1, r.width() - (depth - 1) * step), std::max(1, r.height() - (depth - 1) * step));
    for (int i = 0; i < n; ++i) {
        // i % depth sets the offset back to zero, so window number depth starts a new stack at the
        // top left.
        const int offset = (i % depth) * step;
        windows[i]->setGeometry(QRect(r.topLeft() + QPoint(offset, offset), size));
    }
}

// A right click closes all windows. A left click alternates between the two layouts, and the
// button's Tag records which came last: 1 after cascading, 0 after tiling.
void WindowManagement::SBPLWliMouseUp(Qt::MouseButton button)
{
    if (button == Qt::RightButton) {
        MDIChildAllCloseClick();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    guarded([this] {
        QToolButton* toggle = w.ui().SBPLWli;
        if (platform::tag(toggle) == 1) {
            tileVertically();
            platform::setTag(toggle, 0);
        } else {
            platform::setTag(toggle, 1);
            cascade();
        }
    });
    QApplication::restoreOverrideCursor();
}

bool WindowManagement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == w.ui().SBPLWli && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        // Only a release inside the button counts as a click, so pressing, dragging off the button
        // and releasing does nothing.
        if (w.ui().SBPLWli->rect().contains(me->position().toPoint()))
            guarded([&] { SBPLWliMouseUp(me->button()); });
    }
    // The event is passed on, so the button still handles the release itself.
    return QObject::eventFilter(watched, event);
}

} // namespace shell
