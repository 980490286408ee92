#pragma once
// Colours of the class library (TColor): 0x00BBGGRR, red in the lowest byte; a value with the top byte
// 0xFF (negative as a signed number) names a system colour by its index in the low byte.
#include <QColor>
#include <QString>
#include <cstdint>

namespace platform {

// The red-green-blue value of a class-library colour; system colours are resolved to their current
// value (from the application palette). Unknown system colour indices give black.
QColor colorFromTColor(std::int32_t tcolor);
// The class-library colour of an RGB colour (never a system colour).
std::int32_t tcolorFromColor(const QColor& color);
// Parses decimal text (signed) into a colour; `fallback` when the text is not a decimal integer.
QColor colorFromTColorText(const QString& text, std::int32_t fallback);

} // namespace platform
