/*
 * Wraps the application's current style and hands only the branch indicator of each row to a
 * separately created Windows style, so rows keep the application's look while the branch area is
 * drawn by the other style.
 */
#include "platform/tree/TreeLineStyle.h"

#include <QApplication>
#include <QStyleFactory>

namespace platform {

TreeLineStyle::TreeLineStyle(QObject* parent)
    : QProxyStyle(QApplication::style()->name())
    , m_lines(QStyleFactory::create(QStringLiteral("Windows")))
{
    setParent(parent);
    // Parenting frees the Windows style with this one; if the factory returns nullptr, every
    // primitive stays with the application's style.
    if (m_lines)
        m_lines->setParent(this);
}

void TreeLineStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    if (element == PE_IndicatorBranch && m_lines)
        m_lines->drawPrimitive(element, option, painter, widget);
    else
        QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace platform
