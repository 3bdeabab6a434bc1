// shell/page_parameters.cpp: the desktop colours of a Qt palette, and the sheets' parameters.
#include "shell/page_parameters.h"

#include "foundation/base/program_paths.h"
#include "presentation/style_sheet_parameters.h"

namespace qs {
namespace {

TColor ColorOf(const QColor& color) {
  return RgbColor(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                  static_cast<uint8_t>(color.blue()));
}

// SystemColorsOf takes the desktop colours from the palette; the highlight stands in for the
// active caption, which Qt has no colour of.
TSystemColors SystemColorsOf(const QPalette& palette) {
  TSystemColors colors;
  colors.Window = ColorOf(palette.color(QPalette::Base));
  colors.WindowText = ColorOf(palette.color(QPalette::Text));
  colors.Highlight = ColorOf(palette.color(QPalette::Highlight));
  colors.GrayText = ColorOf(palette.color(QPalette::Disabled, QPalette::Text));
  colors.HighlightText = ColorOf(palette.color(QPalette::HighlightedText));
  colors.ActiveCaption = ColorOf(palette.color(QPalette::Active, QPalette::Highlight));
  return colors;
}

} // namespace

TXslParameters PageParameters(const QPalette& palette, const std::filesystem::path& dataFolder) {
  const std::filesystem::path temporary = TemporaryFolder();
  const std::filesystem::path templates = ProgramDataFolder() / "Templates";
  return StyleSheetParameters({ProgramFolder(), dataFolder, temporary, templates,
                               templates / "Styles", temporary / "Images"},
                              SystemPalette(SystemColorsOf(palette)));
}

} // namespace qs
