// shell/script_fonts.h: the font a row of a channel draws with: the pane's font, or, when that
// family does not cover the script of the channel's character set, a family of the desktop
// that does (same size and style). Chosen families are remembered per script.
#pragma once

#include "forms/news_row_look.h"

#include <QFont>

#include <array>
#include <optional>
#include <string>

namespace qs {

class TScriptFonts {
public:
  // SetBase gives the pane's font; the fonts chosen for scripts are chosen again.
  void SetBase(const QFont& font);
  const QFont& Base() const { return fBase; }
  // For is the font for text of the script.
  const QFont& For(TScript script) const;

private:
  QFont fBase;
  mutable std::array<std::optional<QFont>, static_cast<size_t>(TScript::Symbol) + 1> fFonts;
};

// PaneFont is the font named in the settings (family and point size); an empty family or a
// size below 1 keeps the desktop's.
QFont PaneFont(const std::string& family, int pointSize);

} // namespace qs
