// foundation/text/palette.cpp: colour mixing and the palette tag table.
#include "foundation/text/palette.h"

#include "foundation/base/format.h"

#include <cmath>
#include <optional>

namespace qs {
namespace {

uint8_t MixChannel(uint8_t a, uint8_t b, double t) {
  // b - a is computed as int, so a falling channel works: a = 10, b = 21, t = 0.5 gives 15.5,
  // rounded to 16 under the default rounding mode.
  const double mixed = std::nearbyint(a + (b - a) * t);
  // The clamp keeps results from t outside 0 to 1 within a byte.
  return static_cast<uint8_t>(std::fmin(255.0, std::fmax(0.0, mixed)));
}

std::optional<TColor> TagColor(const TPalette& p, std::string_view tag) {
  using E = TPaletteEntry;
  struct Entry {
    std::string_view Tag;
    E Index;
  };
  // The LINK tags name selection entries of the palette; the lookup is a linear scan of these ten
  // tags.
  static constexpr Entry kPlain[] = {
      {"TEXT", E::Text},
      {"BACKGROUND", E::Background},
      {"LINK", E::SelectionBar},
      {"LINK_LIGHT", E::SelectedText},
      {"LINK_DARK", E::HiddenSelection},
      {"TITLEBACKGROUND", E::TitleBackground},
      {"QUOTE1", E::Quote1},
      {"QUOTE2", E::Quote2},
      {"QUOTE3", E::Quote3},
      {"FOOTER", E::Footer},
  };
  for (const Entry& e : kPlain)
    if (e.Tag == tag)
      return p[e.Index];
  // Only these two tags are derived rather than stored; both mix at exactly half.
  if (tag == "TITLEBACKGROUND_LIGHT")
    return MixColors(p[E::Background], p[E::TitleBackground], 0.5);
  if (tag == "TITLEBACKGROUND_DARK")
    return MixColors(p[E::Text], p[E::TitleBackground], 0.5);
  return std::nullopt;
}

} // namespace

TColor MixColors(TColor a, TColor b, double t) {
  return RgbColor(MixChannel(RedOf(a), RedOf(b), t), MixChannel(GreenOf(a), GreenOf(b), t),
                  MixChannel(BlueOf(a), BlueOf(b), t));
}

std::string ColorToHtml(TColor color) {
  return Format("#%.2x%.2x%.2x", RedOf(color), GreenOf(color), BlueOf(color));
}

std::string PaletteColor(const TPalette& palette, std::string_view tag) {
  const std::optional<TColor> color = TagColor(palette, tag);
  // An unknown tag yields an empty string rather than a colour.
  return color ? ColorToHtml(*color) : std::string();
}

} // namespace qs
