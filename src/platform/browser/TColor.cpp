#include "platform/browser/TColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace platform {

namespace {
// System colour indices of the class library (COLOR_* of the window system) and their palette roles.
QColor systemColor(int index)
{
    const QPalette p = QGuiApplication::palette();
    switch (index) {
    case 0: return p.color(QPalette::Active, QPalette::Window);          // scroll bar
    case 1: return p.color(QPalette::Active, QPalette::Window);          // desktop
    case 2: return p.color(QPalette::Active, QPalette::Highlight);       // active caption
    case 3: return p.color(QPalette::Inactive, QPalette::Highlight);     // inactive caption
    case 4: return p.color(QPalette::Active, QPalette::Window);          // menu
    case 5: return p.color(QPalette::Active, QPalette::Base);            // window
    case 6: return p.color(QPalette::Active, QPalette::Shadow);          // window frame
    case 7: return p.color(QPalette::Active, QPalette::WindowText);      // menu text
    case 8: return p.color(QPalette::Active, QPalette::Text);            // window text
    case 9: return p.color(QPalette::Active, QPalette::HighlightedText); // caption text
    case 10: return p.color(QPalette::Active, QPalette::Mid);            // active border
    case 11: return p.color(QPalette::Inactive, QPalette::Mid);          // inactive border
    case 12: return p.color(QPalette::Active, QPalette::Dark);           // application workspace
    case 13: return p.color(QPalette::Active, QPalette::Highlight);
    case 14: return p.color(QPalette::Active, QPalette::HighlightedText);
    case 15: return p.color(QPalette::Active, QPalette::Button);         // button face
    case 16: return p.color(QPalette::Active, QPalette::Dark);           // button shadow
    case 17: return p.color(QPalette::Disabled, QPalette::Text);         // grey text
    case 18: return p.color(QPalette::Active, QPalette::ButtonText);
    case 19: return p.color(QPalette::Inactive, QPalette::WindowText);   // inactive caption text
    case 20: return p.color(QPalette::Active, QPalette::Light);          // button highlight
    case 21: return p.color(QPalette::Active, QPalette::Shadow);         // 3D dark shadow
    case 22: return p.color(QPalette::Active, QPalette::Midlight);       // 3D light
    case 23: return p.color(QPalette::Active, QPalette::ToolTipText);
    case 24: return p.color(QPalette::Active, QPalette::ToolTipBase);
    case 26: return p.color(QPalette::Active, QPalette::Link);           // hot light
    case 27: return p.color(QPalette::Active, QPalette::Highlight);      // gradient active caption
    case 28: return p.color(QPalette::Inactive, QPalette::Highlight);    // gradient inactive caption
    case 29: return p.color(QPalette::Active, QPalette::Highlight);      // menu highlight
    case 30: return p.color(QPalette::Active, QPalette::Window);         // menu bar
    default: return QColor(0, 0, 0);
    }
}
} // namespace

QColor colorFromTColor(std::int32_t tcolor)
{
    const auto u = static_cast<std::uint32_t>(tcolor);
    if ((u & 0xFF000000u) == 0xFF000000u)
        return systemColor(static_cast<int>(u & 0xFFu)).toRgb();
    return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF));
}

std::int32_t tcolorFromColor(const QColor& color)
{
    const QColor c = color.toRgb();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8)
                                     | (static_cast<std::uint32_t>(c.blue()) << 16));
}

QColor colorFromTColorText(const QString& text, std::int32_t fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return colorFromTColor(ok ? value : fallback);
}

} // namespace platform
