// Tests of recolouring template images: white becomes the background, black the text, and
// what lies between moves along the line between them by its distance from white.
#include "presentation/template_images.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(TemplateImagesTest, RecolourPixel) {
  const TRgb dark{0x20, 0x22, 0x28};
  const TRgb light{0xE8, 0xE8, 0xE8};
  struct TCase {
    TRgb Pixel;
    TRgb Expected;
  };
  const TCase cases[] = {
      {{255, 255, 255}, dark},               // white: the background
      {{0, 0, 0}, light},                    // black: the text
      {{128, 128, 128}, {0x84, 0x85, 0x88}}, // mid grey: about half way (t = 127/255)
      {{255, 0, 0}, {0xC3, 0xC4, 0xC5}},     // pure red: t = sqrt(2/3)
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(RecolourPixel(c.Pixel, dark, light), c.Expected)
        << int(c.Pixel.R) << "," << int(c.Pixel.G) << "," << int(c.Pixel.B);
  }
}

} // namespace
} // namespace qs
