#pragma once
// The note windows in the main window's MDI area show no title bar of their own while maximised (the
// tab bar of the title row stands for it, as the borderless frame has no caption to merge it into);
// tiled or cascaded they have one, so that they can be moved and sized.
#include <QObject>

class QMdiArea;
class QMdiSubWindow;

namespace shell {

class NoteWindowFrames : public QObject {
    Q_OBJECT
public:
    explicit NoteWindowFrames(QMdiArea* area);

    static void follow(QMdiSubWindow* window);
    // Shows the window normal and gives it its frame at once rather than when the event loop comes round,
    // for callers that size it next: sized while still frameless, its title bar would stay painted bare.
    static void showFramed(QMdiSubWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMdiArea* m_area;
};

} // namespace shell
