// shell/colour_values.h: the program's stored colour values (0x00BBGGRR, or 0xFF0000nn for
// the desktop's colour nn) as Qt colours and back.
#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>

namespace qs {

// ColourOf is the colour of a value; the desktop's colours are taken from the palette.
QColor ColourOf(int32_t value, const QPalette& palette);

// ColourValueOf is the stored value of a colour.
int32_t ColourValueOf(const QColor& colour);

} // namespace qs
