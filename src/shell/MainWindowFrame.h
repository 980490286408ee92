#pragma once
// The borderless frame of the main window: the edge labels that resize it, the title row that moves it,
// the minimise, maximise and close buttons, the tray icon, the layout of the left panel and title row,
// the left page switch, the title-row menus and the tool panel's side and visibility.
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <functional>

class QLabel;
class QMenu;
class QMouseEvent;
class QPainter;
class TZI2020Main;

namespace platform {
class WindowDrag;
}

namespace shell {

class TabSet;

class MainWindowFrame : public QObject {
    Q_OBJECT
public:
    explicit MainWindowFrame(TZI2020Main& window);

    void bind(); // event filters and signal connections of the frame's components

    // --- handlers ---
    void edgeMouseDown(QLabel* edge, QMouseEvent* event); // LabelTMouseDown ... LabelBRMouseDown
    void PanelTopTMouseDown(QMouseEvent* event);
    void SpeedButtonMaxClick();
    void SpeedButtonMinClick();
    void SpeedButtonCloseMouseUp(Qt::MouseButton button);
    void Splitter1Moved();
    void TabSetTLChange(int page);
    void TabSetTLDrawTab(TabSet* tabs, QPainter& painter, const QRect& rect, int index, bool selected);
    void BunJMMouseUp(Qt::MouseButton button);
    void SpeedButtonGNMouseUp(Qt::MouseButton button);
    void ApplicationEvents1Activate();
    void ApplicationEvents1Deactivate();
    void ApplicationEvents1Minimize();
    void TrayIcon1MouseUp(Qt::MouseButton button);
    void ToolSetReClick();
    void ToolSetLeClick();
    void ToolShowExecute(bool shown);
    void PanelTxtToolMouseDown() {}

    // mode 2 stores the window's size, mode 1 places the page set-up panel; others do nothing.
    void MainWindowLayout(int mode);
    void SetEdgeCursors(bool on);

    // FormCanResize: every size set on the window passes through here.
    QSize FormCanResize(const QSize& requested) const;
    void setWindowSize(const QSize& size);

    // The window's state changed (by the buttons, the window manager or the task bar): the flags in the
    // Tags of SpeedButtonMax and SpeedButtonMin follow it.
    void windowStateChanged();

    // Whether the desktop shows tray icons; without one, "hide to the tray" only minimises. Replaceable.
    static std::function<bool()>& trayAvailable();
    // Shows the tray icon when a tray has appeared since the last look (at bind, then every few seconds).
    void watchTray();
    // The icon is in a tray now: only then may the window hide to it.
    bool trayIconShown() const;

    // The hit-test code of an edge label (10 to 17), 0 for any other widget.
    static int edgeHitCode(const QObject* label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void popupUnder(QWidget* button, QMenu* menu);
    void hideToTray();
    void restoreFromTray();
    void bringToFront();
    void placeToolPanel(bool right);
    void finishSizing();

    TZI2020Main& w;
    // A resize the program carries out itself where the desktop cannot (no window manager).
    enum class Drag { None, Resize, System };
    Drag m_drag = Drag::None;
    Qt::Edges m_edges;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
    platform::WindowDrag* m_move; // by the title row and the empty tab strip
    QTimer m_systemSizing; // a resize the desktop runs ends when the window stops changing
    QTimer m_trayWatch;    // a tray may appear after the start (a panel restarted or started late)
};

} // namespace shell
