#pragma once
// Commands on the note windows as a group (the tab menu PopupMenuBJTIT and the arrangement button
// SBPLWli): close all but the active one, all, those left or right of the selected tab; pin; the window
// limit; tile and cascade. The close commands take the windows they mean first and then close each one
// that still exists, so that windows destroyed or reordered meanwhile are neither skipped nor closed twice.
#include <QList>
#include <QObject>
#include <QPointer>

class QMdiSubWindow;
class TZI2020Main;

namespace shell {

class WindowManagement : public QObject {
    Q_OBJECT
public:
    explicit WindowManagement(TZI2020Main& window);

    void bind();

    void PopupMenuBJTITPopup();
    void MDIChildNocloseClick();
    void MDIChildCUcloseClick();
    void MDIChildAllCloseClick();
    void MDIChildLeftCloseClick();
    void MDIChildRcloseClick();
    void WindowsMaxClick();
    void SBPLWliMouseUp(Qt::MouseButton button);

    // Asks each window of the list that still exists to close (its close handler may ask to save).
    static void closeEach(const QList<QPointer<QMdiSubWindow>>& windows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tileVertically();
    void cascade();

    TZI2020Main& w;
};

} // namespace shell
