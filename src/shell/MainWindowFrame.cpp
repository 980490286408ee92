/*
 * Drives the borderless main window's frame. Event filters on the edge labels and the title row
 * turn presses into a resize or a move; when the window handle refuses a system resize, the
 * program follows the pointer itself. The Tags of SpeedButtonMax and SpeedButtonMin hold the
 * maximised and minimised-or-hidden state, which the buttons, windowStateChanged, the tray icon
 * handler and the edge cursors all read or write. bind installs the filters and connections, and
 * no widget reaches these handlers before it runs. Sizes pass through FormCanResize, and the end
 * of either kind of resize stores the window's size through MainWindowLayout(2).
 */
#include "shell/MainWindowFrame.h"

#include "shell/ColorSchemeCommands.h"
#include "shell/ExceptionBox.h"
#include "shell/ImageList.h"
#include "shell/TZI2020Main.h"
#include "shell/TabSet.h"
#include "shell/WindowGeometry.h"
#include "ui_TZI2020Main.h"

#include "editor/EditGuards.h"
#include "editor/document/WindowHelpers.h"
#include "platform/core/Component.h"
#include "platform/desktop/WindowDrag.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>

#include <algorithm>

namespace shell {

namespace {

// One row per edge label: its object name, the hit-test code edgeHitCode reports, the edges handed
// to a system or own resize, and the cursor shown while edge cursors are on.
struct Edge {
    const char* label;
    int hitCode;
    Qt::Edges edges;
    Qt::CursorShape cursor;
};

// Four sides and four corners. Widgets are found by objectName, so a label renamed in the form
// silently drops out of filtering, cursors and hit codes.
const Edge kEdges[] = {
    {"LabelML", 10, Qt::LeftEdge, Qt::SizeHorCursor},
    {"LabelMR", 11, Qt::RightEdge, Qt::SizeHorCursor},
    {"LabelT", 12, Qt::TopEdge, Qt::SizeVerCursor},
    {"LabelTL", 13, Qt::TopEdge | Qt::LeftEdge, Qt::SizeFDiagCursor},
    {"LabelTR", 14, Qt::TopEdge | Qt::RightEdge, Qt::SizeBDiagCursor},
    {"LabelBC", 15, Qt::BottomEdge, Qt::SizeVerCursor},
    {"LabelBL", 16, Qt::BottomEdge | Qt::LeftEdge, Qt::SizeBDiagCursor},
    {"LabelBR", 17, Qt::BottomEdge | Qt::RightEdge, Qt::SizeFDiagCursor},
};

// A linear search by objectName; a null object or a name not in the table gives nullptr, which
// callers treat as "not an edge".
const Edge* edgeOf(const QObject* o)
{
    if (!o)
        return nullptr;
    for (const Edge& e : kEdges)
        if (o->objectName() == QLatin1String(e.label))
            return &e;
    return nullptr;
}

// The bound is the primary screen's available area, whichever screen the window is on.
QRect workArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

constexpr int kToolLineRight = 95; // TabSetRL with the tool panel on the right
constexpr int kToolLineLeft = 146; // on the left, or with the tool panel hidden
// An own resize never brings the width or height below this, measured from the edge that stays
// fixed.
constexpr int kMinWindow = 200;
constexpr int kTitleBlockMin = 170; // PanelTopL's least width
// How often watchTray looks for a tray.
constexpr int kTrayWatchMs = 3000;

} // namespace

MainWindowFrame::MainWindowFrame(TZI2020Main& window)
    : w(window)
    , m_move(new platform::WindowDrag(&window))
{
    // While the desktop runs the resize, no release reaches the filter. This single-shot timer
    // therefore checks every 400 ms: it restarts while any mouse button is still down and finishes
    // the resize once all are up.
    m_systemSizing.setSingleShot(true);
    m_systemSizing.setInterval(400);
    connect(&m_systemSizing, &QTimer::timeout, this, [this] {
        if (QGuiApplication::mouseButtons() != Qt::NoButton) {
            m_systemSizing.start();
            return;
        }
        finishSizing();
    });
    m_trayWatch.setInterval(kTrayWatchMs);
    connect(&m_trayWatch, &QTimer::timeout, this, &MainWindowFrame::watchTray);
}

void MainWindowFrame::watchTray()
{
    // An icon that is already visible is left alone; a hidden one is shown on the first tick at
    // which a tray is available.
    if (w.TrayIcon1 && !w.TrayIcon1->isVisible() && trayAvailable()())
        w.TrayIcon1->show();
}

bool MainWindowFrame::trayIconShown() const
{
    // Visibility alone is not enough: the tray must also be available now, otherwise hiding the
    // window would leave no icon to bring it back.
    return w.TrayIcon1 && w.TrayIcon1->isVisible() && trayAvailable()();
}

std::function<bool()>& MainWindowFrame::trayAvailable()
{
    // Returned by reference, so assigning to it replaces the check for every later caller; the
    // default asks QSystemTrayIcon on each call.
    static std::function<bool()> available = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    return available;
}

int MainWindowFrame::edgeHitCode(const QObject* label)
{
    const Edge* e = edgeOf(label);
    return e ? e->hitCode : 0;
}

void MainWindowFrame::bind()
{
    Ui::TZI2020Main& ui = w.ui();
    for (const Edge& e : kEdges) {
        // Labels missing from the form are skipped. The edge cursors start on, matching a window
        // that is not maximised.
        if (QWidget* label = w.findChild<QWidget*>(QLatin1String(e.label)))
            label->installEventFilter(this);
    }
    ui.PanelTopT->installEventFilter(this);
    ui.LabelTI->installEventFilter(this);
    ui.PanelTxtTool->installEventFilter(this);
    SetEdgeCursors(true);

    connect(ui.SpeedButtonMax, &QToolButton::clicked, this, guardedSlot([this] { SpeedButtonMaxClick(); }));
    connect(ui.SpeedButtonMin, &QToolButton::clicked, this, guardedSlot([this] { SpeedButtonMinClick(); }));
    ui.SpeedButtonClose->installEventFilter(this);
    ui.BunJM->installEventFilter(this);
    ui.SpeedButtonGN->installEventFilter(this);
    connect(ui.Splitter1, &SplitterBar::moved, this, guardedSlot([this] { Splitter1Moved(); }));
    ui.Splitter1->setControl(ui.PanelLeft);
    ui.Splitter1->setReserve(60);
    connect(ui.TabSetTL, &QTabBar::currentChanged, this, guardedSlot([this](int page) { TabSetTLChange(page); }));
    for (TabSet* tabs : {ui.TabSetTL, ui.TabSetBiJiKU, ui.TabSetSetTXTFA}) {
        // All three tab sets share one drawing routine, so their labels are placed the same way.
        tabs->onDrawTab = [this](TabSet* t, QPainter& p, const QRect& r, int i, bool s) {
            TabSetTLDrawTab(t, p, r, i, s);
        };
    }
    connect(ui.ToolSetRe, &QAction::triggered, this, guardedSlot([this] { ToolSetReClick(); }));
    connect(ui.ToolSetLe, &QAction::triggered, this, guardedSlot([this] { ToolSetLeClick(); }));
    connect(ui.ToolShow, &QAction::triggered, this, guardedSlot([this](bool shown) { ToolShowExecute(shown); }));
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            ApplicationEvents1Activate();
        else if (state == Qt::ApplicationInactive)
            ApplicationEvents1Deactivate();
    });
    // The tray is wired only when the window has a tray icon. watchTray runs once now and then on
    // the timer, so an icon that cannot show at start appears when a tray does.
    if (w.TrayIcon1) {
        // A click soon after the one before comes as a double click: each is a mouse up on the icon.
        connect(w.TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                TrayIcon1MouseUp(Qt::LeftButton);
        });
        watchTray();
        m_trayWatch.start();
    }
    // The window may never grow beyond the primary screen's work area as it is when bind runs.
    w.setMaximumSize(workArea().size());
}

bool MainWindowFrame::eventFilter(QObject* watched, QEvent* event)
{
    Ui::TZI2020Main& ui = w.ui();
    const QEvent::Type type = event->type();
    // Only mouse events are examined; every other event on the watched widgets passes through.
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
        || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
    if (!mouse)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);

    // The three title buttons act on a release inside the button, as a click would, but for any
    // mouse button; the handler decides what each button does. The filter still returns false, so
    // the button's own handling runs.
    if (watched == ui.SpeedButtonClose || watched == ui.BunJM || watched == ui.SpeedButtonGN) {
        if (type != QEvent::MouseButtonRelease)
            return false;
        auto* button = static_cast<QWidget*>(watched);
        if (!button->rect().contains(me->position().toPoint()))
            return false;
        if (watched == ui.SpeedButtonClose)
            SpeedButtonCloseMouseUp(me->button());
        else if (watched == ui.BunJM)
            BunJMMouseUp(me->button());
        else
            SpeedButtonGNMouseUp(me->button());
        return false;
    }
    // PanelTxtTool only reports presses, and their handler does nothing.
    if (watched == ui.PanelTxtTool) {
        if (type == QEvent::MouseButtonPress)
            PanelTxtToolMouseDown();
        return false;
    }

    // A resize the program carries out itself follows the pointer until the button is released.
    if (m_drag == Drag::Resize) {
        if (type == QEvent::MouseMove) {
            // Each move is computed from the geometry at the press, not from the last position.
            // Example: dragging the left edge of a window 500 wide (left 0, right 499) right by
            // 400 gives left = min(400, 499 − 200) = 299, a width of 201.
            const QPoint d = me->globalPosition().toPoint() - m_pressGlobal;
            QRect g = m_pressGeometry;
            if (m_edges & Qt::LeftEdge)
                g.setLeft(std::min(g.left() + d.x(), g.right() - kMinWindow));
            if (m_edges & Qt::RightEdge)
                g.setRight(std::max(g.right() + d.x(), g.left() + kMinWindow));
            if (m_edges & Qt::TopEdge)
                g.setTop(std::min(g.top() + d.y(), g.bottom() - kMinWindow));
            if (m_edges & Qt::BottomEdge)
                g.setBottom(std::max(g.bottom() + d.y(), g.top() + kMinWindow));
            // The work-area clamp comes after the minimum, so the work area wins when the two
            // disagree.
            g.setSize(FormCanResize(g.size()));
            w.setGeometry(g);
            return true;
        }
        // Releasing the left button ends the own resize and stores the new size; every other mouse
        // event during the drag is consumed.
        if (type == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) {
            m_drag = Drag::None;
            guarded([this] { MainWindowLayout(2); });
            return true;
        }
        return true;
    }

    const Edge* edge = edgeOf(watched);
    const bool title = watched == ui.PanelTopT || watched == ui.LabelTI;
    if (!edge && !title)
        return false;
    // A double click on the title row or on the top edge label toggles maximise; on the other
    // edges it is consumed and does nothing.
    if (type == QEvent::MouseButtonDblClick) {
        if (me->button() == Qt::LeftButton && (title || watched == ui.LabelT))
            SpeedButtonMaxClick();
        return true;
    }
    if (type == QEvent::MouseButtonPress) {
        if (edge)
            edgeMouseDown(static_cast<QLabel*>(watched), me);
        else
            PanelTopTMouseDown(me);
        return true;
    }
    // Releases on an edge or the title are consumed; moves with no drag running pass on.
    return type == QEvent::MouseButtonRelease;
}

void MainWindowFrame::edgeMouseDown(QLabel* label, QMouseEvent* event)
{
    const Edge* edge = edgeOf(label);
    // There is no resizing while SpeedButtonMax's tag says maximised, and none for any button but
    // the left.
    if (!edge || event->button() != Qt::LeftButton || platform::tag(w.ui().SpeedButtonMax) == 1)
        return;
    QWindow* handle = w.windowHandle();
    // The system resize is tried first. Only when there is no handle, or the desktop refuses, does
    // the program follow the pointer itself, starting from the press position and the geometry
    // recorded here.
    if (handle && handle->startSystemResize(edge->edges)) {
        m_drag = Drag::System;
        m_systemSizing.start();
        return;
    }
    m_drag = Drag::Resize;
    m_edges = edge->edges;
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressGeometry = w.geometry();
}

void MainWindowFrame::PanelTopTMouseDown(QMouseEvent* event)
{
    m_move->press(event);
}

void MainWindowFrame::finishSizing()
{
    // Does nothing unless a system resize is running; otherwise it ends that resize and stores the
    // size once.
    if (m_drag != Drag::System)
        return;
    m_drag = Drag::None;
    guarded([this] { MainWindowLayout(2); });
}

void MainWindowFrame::SpeedButtonMaxClick()
{
    QToolButton* button = w.ui().SpeedButtonMax;
    // The icon is cleared first and then set from ImageList1: index 3 for the normal state and 1
    // for maximised, the same pair windowStateChanged uses.
    button->setIcon(QIcon());
    // Tag 1 means maximised. Edge cursors are turned off while maximised, matching edgeMouseDown,
    // which refuses to resize then.
    if (platform::tag(button) != 0) {
        platform::setTag(button, 0);
        button->setIcon(w.ImageList1->icon(3));
        SetEdgeCursors(true);
        w.setWindowState(w.windowState() & ~Qt::WindowMaximized);
    } else {
        platform::setTag(button, 1);
        button->setIcon(w.ImageList1->icon(1));
        SetEdgeCursors(false);
        w.setWindowState(w.windowState() | Qt::WindowMaximized);
    }
}

void MainWindowFrame::SpeedButtonMinClick()
{
    w.showMinimized();
}

void MainWindowFrame::ApplicationEvents1Minimize()
{
    // Tag 1 on SpeedButtonMin marks the window as minimised or hidden to the tray;
    // TrayIcon1MouseUp reads it to decide whether to restore.
    platform::setTag(w.ui().SpeedButtonMin, 1);
}

void MainWindowFrame::windowStateChanged()
{
    Ui::TZI2020Main& ui = w.ui();
    // A window that is hidden but not minimised leaves the tag as it is, so hiding to the tray
    // keeps it set.
    if (w.isMinimized())
        ApplicationEvents1Minimize();
    else if (w.isVisible())
        platform::setTag(ui.SpeedButtonMin, 0);
    const bool maximized = w.windowState() & Qt::WindowMaximized;
    // The icon and cursors change only when the window's state and the tag disagree, so a toggle
    // already made by SpeedButtonMaxClick is not made twice.
    if (maximized != (platform::tag(ui.SpeedButtonMax) == 1)) {
        platform::setTag(ui.SpeedButtonMax, maximized ? 1 : 0);
        ui.SpeedButtonMax->setIcon(w.ImageList1->icon(maximized ? 1 : 3));
        SetEdgeCursors(!maximized);
    }
}

void MainWindowFrame::hideToTray()
{
    // Into the tray the window is withdrawn as it stands, not minimised first: a window withdrawn while
    // minimised keeps its iconic hint, and the window manager maps it iconified when it is shown again.
    // Without an icon in a tray the window would become unreachable: it stays minimised on the task bar.
    if (trayIconShown())
        w.hide();
    else
        w.showMinimized();
    // The tag is set in both cases, so the next left click on the tray icon restores the window.
    platform::setTag(w.ui().SpeedButtonMin, 1);
}

void MainWindowFrame::restoreFromTray()
{
    platform::setTag(w.ui().SpeedButtonMin, 0);
    // The window returns to the state that the maximise button's tag remembers.
    if (platform::tag(w.ui().SpeedButtonMax) == 1)
        w.showMaximized();
    else
        w.showNormal();
    platform::setTag(w.ui().SpeedButtonMin, 0);
    w.activateWindow(); // the restored application is the active one
}

void MainWindowFrame::bringToFront()
{
    w.raise();
    w.activateWindow();
}

void MainWindowFrame::SpeedButtonCloseMouseUp(Qt::MouseButton button)
{
    // The left button hides to the tray; any other button closes the window.
    if (button == Qt::LeftButton)
        hideToTray();
    else
        w.close();
}

void MainWindowFrame::TrayIcon1MouseUp(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    // Three cases on a left click: hidden or minimised leads to a restore, plus a raise if the
    // window is still covered; shown but covered leads to a raise; shown and uncovered leads to a
    // hide.
    if (platform::tag(w.ui().SpeedButtonMin) != 0) {
        restoreFromTray();
        if (editor::WindowIsCovered(&w))
            bringToFront();
    } else if (editor::WindowIsCovered(&w)) {
        bringToFront();
    } else {
        hideToTray();
    }
}

QSize MainWindowFrame::FormCanResize(const QSize& requested) const
{
    return clampToWorkArea(requested, workArea());
}

void MainWindowFrame::setWindowSize(const QSize& size)
{
    w.resize(FormCanResize(size));
}

void MainWindowFrame::Splitter1Moved()
{
    Ui::TZI2020Main& ui = w.ui();
    // Example: a left panel of 300 gives a title block of 304, TabSetTopLin 300, combo boxes 245
    // wide and ButtonSSok at x 217. A left panel of 100 gives the floor of 170.
    const int left = ui.PanelLeft->minimumWidth();
    const int topLeft = std::max(kTitleBlockMin, left + 4); // the block never narrower than its title
    ui.PanelTopL->setFixedWidth(topLeft);
    // A minimum width of zero means TabSetTopLin was collapsed for the current page (see
    // TabSetTLChange), so it stays at zero.
    if (ui.TabSetTopLin->minimumWidth() != 0)
        ui.TabSetTopLin->setFixedWidth(topLeft - 4);
    for (QWidget* box : {static_cast<QWidget*>(ui.ComboBoxSStr), static_cast<QWidget*>(ui.ComboBoxSSFW),
                         static_cast<QWidget*>(ui.ComboBoxSSLX)})
        box->resize(topLeft - 59, box->height());
    ui.ButtonSSok->move(topLeft - 87, ui.ButtonSSok->y());
    // ButtonSSno sits 6 pixels left of ButtonSSok, so it must be placed after ButtonSSok has
    // moved.
    ui.ButtonSSno->move(ui.ButtonSSok->x() - ui.ButtonSSno->width() - 6, ui.ButtonSSno->y());
    if (left < 234)
        ui.TabSetTL->setFixedWidth(left); // the page switch fills its bar
    else
        ui.TabSetTL->setFixedWidth(234); // right-aligned
    // A nonzero tag on Splitter1 skips storing the width once and then clears itself.
    if (platform::tag(ui.Splitter1) != 0) {
        platform::setTag(ui.Splitter1, 0);
        return;
    }
    storage::writeSetting(storage::settings::LeftListW, QString::number(left));
}

void MainWindowFrame::TabSetTLChange(int page)
{
    Ui::TZI2020Main& ui = w.ui();
    editor::EndTreeEdits();
    // A page outside NotebookLis does not switch the notebook but still decides the width of
    // TabSetTopLin below.
    if (page >= 0 && page < ui.NotebookLis->count())
        ui.NotebookLis->setCurrentIndex(page);
    // Page 5, or page 0 while TabSetBiJiKU is shown, collapses TabSetTopLin to zero width; every
    // other page gives it the title block's width less 4. On page 5 the two search buttons also
    // lose auto-raise, and only once.
    if (page == 5 || (page == 0 && !ui.TabSetBiJiKU->isHidden())) {
        ui.TabSetTopLin->setFixedWidth(0);
        if (page == 5 && ui.ButtonSSok->autoRaise()) {
            ui.ButtonSSok->setAutoRaise(false);
            ui.ButtonSSno->setAutoRaise(false);
        }
    } else {
        ui.TabSetTopLin->setFixedWidth(ui.PanelTopL->minimumWidth() - 4);
    }
}

void MainWindowFrame::TabSetTLDrawTab(TabSet* tabs, QPainter& painter, const QRect& rect, int index, bool)
{
    // The label's ink sits in the middle of the room inside the tab's shape (whose top edge is the third
    // row of an unselected tab's rectangle): a fixed offset from the text's ascent puts the tall glyphs of
    // the CJK fonts against an edge of the tab.
    const QString text = tabs->tabText(index);
    const QFontMetrics fm(tabs->font());
    const QRect ink = fm.tightBoundingRect(text);
    const QRect room = rect.adjusted(0, 3, 0, 0);
    // Subtracting ink.top, which is negative above the baseline, moves from the ink's top down to
    // the baseline. Example: a rect 24 high gives a room 21 high; ink 13 high with top −11 gives
    // baseline = room.top + 4 + 11 = rect.top + 18.
    const int baseline = room.top() + std::max(2, (room.height() - ink.height()) / 2) - ink.top();
    // Across, the text stands in the middle too, clear of the shape's side edges.
    const int left = rect.left() + std::max(2, (rect.width() - fm.horizontalAdvance(text)) / 2);
    painter.drawText(QPoint(left, baseline), text);
}

void MainWindowFrame::popupUnder(QWidget* button, QMenu* menu)
{
    // The point is built in window coordinates from PanelTopR's x plus the button's x, at the
    // button's height below the window's top, and then mapped to the screen.
    const QPoint client(w.ui().PanelTopR->x() + button->x(), button->height());
    menu->popup(w.mapToGlobal(client));
}

void MainWindowFrame::BunJMMouseUp(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        popupUnder(w.ui().BunJM, w.ui().PopupMenuJM);
}

void MainWindowFrame::SpeedButtonGNMouseUp(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        popupUnder(w.ui().SpeedButtonGN, w.ui().PopupMenuGN);
}

void MainWindowFrame::ApplicationEvents1Activate()
{
    w.schemes().SetActiveLook(true);
}

void MainWindowFrame::ApplicationEvents1Deactivate()
{
    w.schemes().SetActiveLook(false);
}

void MainWindowFrame::placeToolPanel(bool right)
{
    auto* row = w.ui().LayoutClient;
    QWidget* panel = w.ui().PanelTxtTool;
    // The panel is taken out and put back: on the right just before LabelMR, on the left just
    // after Splitter1.
    row->removeWidget(panel);
    const int at = right ? row->indexOf(w.ui().LabelMR) : row->indexOf(w.ui().Splitter1) + 1;
    row->insertWidget(at, panel);
}

void MainWindowFrame::ToolSetReClick()
{
    Ui::TZI2020Main& ui = w.ui();
    ui.ToolSetRe->setChecked(true);
    placeToolPanel(true);
    ui.TabSetRL->setFixedWidth(kToolLineRight);
    // The right side is stored as the absence of the setting; ToolSetLeClick writes "1".
    storage::deleteSetting(storage::settings::ToolAlign);
}

void MainWindowFrame::ToolSetLeClick()
{
    Ui::TZI2020Main& ui = w.ui();
    ui.ToolSetLe->setChecked(true);
    placeToolPanel(false);
    ui.TabSetRL->setFixedWidth(kToolLineLeft);
    // The same one-shot tag as on Splitter1: a nonzero tag skips storing once and clears itself.
    if (platform::tag(ui.ToolSetLe) != 0) {
        platform::setTag(ui.ToolSetLe, 0);
        return;
    }
    storage::writeSetting(storage::settings::ToolAlign, QStringLiteral("1"));
}

void MainWindowFrame::ToolShowExecute(bool shown)
{
    // The action's check mark has been inverted by the command already.
    Ui::TZI2020Main& ui = w.ui();
    ui.PanelTxtTool->setVisible(shown);
    ui.ToolSetRe->setEnabled(shown);
    ui.ToolSetLe->setEnabled(shown);
    // TabSetRL gets the narrower width while the panel is shown and the wider one while it is
    // hidden.
    if (shown) {
        // Visible is stored as the absence of the setting, hidden as "1".
        storage::deleteSetting(storage::settings::ToolVisibleIsNo);
        ui.TabSetRL->setFixedWidth(kToolLineRight);
    } else {
        ui.TabSetRL->setFixedWidth(kToolLineLeft);
        storage::writeSetting(storage::settings::ToolVisibleIsNo, QStringLiteral("1"));
    }
}

void MainWindowFrame::MainWindowLayout(int mode)
{
    Ui::TZI2020Main& ui = w.ui();
    if (mode == 2) {
        // Mode 2 ends every resize, own or system, and stores the window's width and height.
        storage::writeSetting(storage::settings::W, QString::number(w.width()));
        storage::writeSetting(storage::settings::H, QString::number(w.height()));
    } else if (mode == 1) {
        QWidget* panel = ui.PanelSetPageTool;
        // With the tool panel on the right, the page set-up panel sits just left of it, measured
        // from the title row's width; otherwise it sits 30 pixels right of TabSet1's left edge in
        // window coordinates.
        const int left = ui.ToolSetRe->isChecked()
            ? ui.PanelTopT->width() - ui.PanelTxtTool->width() - panel->width()
            : ui.TabSet1->mapTo(&w, QPoint(0, 0)).x() + 30;
        const int top = ui.PanelTopT->height() + ui.SpeedButtonSetPage->y();
        panel->move(left, top);
    }
}

void MainWindowFrame::SetEdgeCursors(bool on)
{
    // Turning the cursors off gives every edge label the arrow, so a maximised window shows no
    // resize cursors.
    for (const Edge& e : kEdges) {
        if (QWidget* label = w.findChild<QWidget*>(QLatin1String(e.label))) {
            if (on)
                label->setCursor(e.cursor);
            else
                label->setCursor(Qt::ArrowCursor);
        }
    }
}

} // namespace shell
