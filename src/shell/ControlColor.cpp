/*
 * Stores a control's colour as a TColor in a dynamic property and also paints it into the widget's
 * palette, so that reading the colour back gives the exact number that was set. The getters read
 * only the property, never the palette; a null control or one never set gives the fallback.
 */
#include "shell/ControlColor.h"

#include "platform/browser/TColor.h"

#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace shell {

namespace {
constexpr char kColor[] = "Color";
constexpr char kFontColor[] = "FontColor";
} // namespace

void setControlColor(QObject* control, int tcolor)
{
    if (!control)
        return;
    // The property is set on any QObject, but only a widget gets a palette change.
    control->setProperty(kColor, tcolor);
    if (auto* widget = qobject_cast<QWidget*>(control)) {
        QPalette pal = widget->palette();
        pal.setColor(QPalette::Window, platform::colorFromTColor(tcolor));
        widget->setPalette(pal);
        // Without auto-fill the Window colour in the palette would not be painted behind the
        // widget.
        widget->setAutoFillBackground(true);
    }
}

int controlColor(const QObject* control, int fallback)
{
    const QVariant v = control ? control->property(kColor) : QVariant();
    return v.isValid() ? v.toInt() : fallback;
}

void setFontColor(QWidget* control, int tcolor)
{
    if (!control)
        return;
    control->setProperty(kFontColor, tcolor);
    QPalette pal = control->palette();
    pal.setColor(QPalette::WindowText, platform::colorFromTColor(tcolor));
    // Setting both roles covers labels, which use WindowText, and editable text, which uses Text.
    pal.setColor(QPalette::Text, platform::colorFromTColor(tcolor));
    control->setPalette(pal);
}

int fontColor(const QObject* control, int fallback)
{
    const QVariant v = control ? control->property(kFontColor) : QVariant();
    return v.isValid() ? v.toInt() : fallback;
}

} // namespace shell
