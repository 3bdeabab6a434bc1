// presentation/template_images.h: the colours of the template images. The images that news
// pages use are drawn in black on white; before use they are recoloured into the window's
// colours, so that a dark desktop gets dark images.
#pragma once

#include <cstdint>

namespace qs {

struct TRgb {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  bool operator==(const TRgb&) const = default;
};

// RecolourPixel maps white to `background` and black to `text`: with t the distance of the
// pixel from white divided by the distance of black from white (Euclidean, in RGB), the
// pixel becomes background + t x (text - background), each channel rounded.
TRgb RecolourPixel(TRgb pixel, TRgb background, TRgb text);

} // namespace qs
