// foundation/text/palette.h: the twelve-colour palette and its HTML colour texts.
//
// Colours use the stored layout of the settings' Palette value: 0x00BBGGRR, red in the
// lowest byte. Pages and marked-up articles name palette entries by tag ("QUOTE1").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qs {

using TColor = uint32_t;

constexpr TColor RgbColor(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<TColor>(red) | static_cast<TColor>(green) << 8 |
         static_cast<TColor>(blue) << 16;
}
constexpr uint8_t RedOf(TColor c) {
  return c & 0xFF;
}
constexpr uint8_t GreenOf(TColor c) {
  return (c >> 8) & 0xFF;
}
constexpr uint8_t BlueOf(TColor c) {
  return (c >> 16) & 0xFF;
}

// TPaletteEntry indexes TPalette in the order of the stored Palette value.
enum class TPaletteEntry : size_t {
  Background,
  Text,
  SelectionBar,
  HiddenSelection,
  SelectedText,
  HiddenSelectedText,
  Lines,
  Quote1,
  Quote2,
  Quote3,
  Footer,
  TitleBackground,
};

struct TPalette {
  std::array<TColor, 12> Colors{};

  TColor operator[](TPaletteEntry e) const { return Colors[static_cast<size_t>(e)]; }
  TColor& operator[](TPaletteEntry e) { return Colors[static_cast<size_t>(e)]; }
};

// MixColors is a + (b - a) * t per channel, rounded to the nearest integer (ties to even).
TColor MixColors(TColor a, TColor b, double t);

// ColorToHtml writes "#rrggbb" in lower-case hexadecimal.
std::string ColorToHtml(TColor color);

// PaletteColor is the HTML colour of a palette tag: "TEXT", "BACKGROUND", "LINK",
// "LINK_LIGHT", "LINK_DARK", "TITLEBACKGROUND", "TITLEBACKGROUND_LIGHT" (title background
// mixed half with the background), "TITLEBACKGROUND_DARK" (mixed half with the text
// colour), "QUOTE1" to "QUOTE3" and "FOOTER". An unknown tag gives an empty text.
std::string PaletteColor(const TPalette& palette, std::string_view tag);

} // namespace qs
