#pragma once
// The class library's Color of a control, kept as the dynamic property "Color" (a TColor) and shown as
// the control's background (a label's text colour is its "FontColor").
class QObject;
class QWidget;

namespace shell {

void setControlColor(QObject* control, int tcolor);
// The TColor last set; fallback when none was.
int controlColor(const QObject* control, int fallback = 0);

void setFontColor(QWidget* control, int tcolor);
int fontColor(const QObject* control, int fallback = 0);

} // namespace shell
