#pragma once
// The class library's splitter: a thin bar beside a panel that resizes that panel while it is dragged
// and reports the move once the button is released. It does not snap the panel shut.
#include <QPointer>
#include <QWidget>

namespace shell {

class SplitterBar : public QWidget {
    Q_OBJECT
public:
    explicit SplitterBar(QWidget* parent = nullptr);

    // The panel to the bar's left whose width the bar changes.
    void setControl(QWidget* panel) { m_control = panel; }
    QWidget* control() const { return m_control; }
    void setMinSize(int pixels) { m_minSize = pixels; }

    // The width the panel may take at most so that `reserve` pixels stay right of the bar.
    void setReserve(int pixels) { m_reserve = pixels; }

signals:
    void moved(); // OnMoved: after a drag that was released

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_control;
    int m_minSize = 30;
    int m_reserve = 30;
    bool m_dragging = false;
    int m_startX = 0;
    int m_startWidth = 0;
};

} // namespace shell
