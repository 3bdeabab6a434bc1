// forms/pane_sizes.h: TPaneSizes, the remembered splitter positions of one of the main
// window's three layouts, kept under "MainForm\Layouts1\0", "\1" and "\2" as the values
// "Defined", "Tree.X", "Tree.Y", "Browser.X", "Browser.Y", "News.X" and "News.Y" (pixels).
#pragma once

#include <array>

namespace qs {

class TSettingsStore;

struct TPaneSizes {
  bool Defined = false;
  int TreeX = 0, TreeY = 0;
  int BrowserX = 0, BrowserY = 0;
  int NewsX = 0, NewsY = 0;

  friend bool operator==(const TPaneSizes&, const TPaneSizes&) = default;
};

// The smallest width or height a splitter leaves a pane.
inline constexpr int kMinimumPaneSize = 30;

// ReadPaneSizes reads the three records (absent ones are not Defined); WritePaneSizes writes
// them.
std::array<TPaneSizes, 3> ReadPaneSizes(const TSettingsStore& store);
void WritePaneSizes(TSettingsStore& store, const std::array<TPaneSizes, 3>& sizes);

} // namespace qs
