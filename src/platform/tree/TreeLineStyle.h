#pragma once
// The style of a tree that shows root lines and tree lines: the application's style, with the branch
// area of each row drawn as dotted lines and plus and minus buttons, as the classic tree does.
#include <QProxyStyle>

namespace platform {

class TreeLineStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit TreeLineStyle(QObject* parent);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    QStyle* m_lines; // draws the branch area
};

} // namespace platform
