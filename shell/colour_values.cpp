// shell/colour_values.cpp: stored colour values and Qt colours.
#include "shell/colour_values.h"

namespace qs {

QColor ColourOf(int32_t value, const QPalette& palette) {
  const auto colour = static_cast<uint32_t>(value);
  if ((colour & 0xFF000000u) == 0xFF000000u) {
    switch (colour & 0xFFu) {
    case 5: // window
      return palette.color(QPalette::Base);
    case 8: // window text
      return palette.color(QPalette::Text);
    case 2:  // active caption
    case 13: // highlight
      return palette.color(QPalette::Highlight);
    case 14:
      return palette.color(QPalette::HighlightedText);
    case 17: // grey text
      return palette.color(QPalette::Disabled, QPalette::Text);
    default: // button face and the rest
      return palette.color(QPalette::Button);
    }
  }
  return QColor(static_cast<int>(colour & 0xFFu), static_cast<int>(colour >> 8 & 0xFFu),
                static_cast<int>(colour >> 16 & 0xFFu));
}

int32_t ColourValueOf(const QColor& colour) {
  return colour.red() | colour.green() << 8 | colour.blue() << 16;
}

} // namespace qs
