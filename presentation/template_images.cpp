// presentation/template_images.cpp: recolouring one pixel of a template image.
#include "presentation/template_images.h"

#include <algorithm>
#include <cmath>

namespace qs {

TRgb RecolourPixel(TRgb pixel, TRgb background, TRgb text) {
  const double dr = 255.0 - pixel.R;
  const double dg = 255.0 - pixel.G;
  const double db = 255.0 - pixel.B;
  // t runs from 0 for white to 1 for black. Mid grey (128,128,128) is 127 from white on each
  // channel, giving t = 127/255 ≈ 0.498. On white with black text it becomes 255 − 0.498 × 255 ≈
  // 128.
  const double t = std::sqrt(dr * dr + dg * dg + db * db) / std::sqrt(3 * 255.0 * 255.0);
  const auto mix = [t](uint8_t from, uint8_t to) {
    const double value = from + t * (static_cast<double>(to) - from);
    // lround and the clamp keep each channel within 0 to 255.
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
  };
  return {mix(background.R, text.R), mix(background.G, text.G), mix(background.B, text.B)};
}

} // namespace qs
