// shell/page_parameters.h: the values the view style sheets receive in the desktop program:
// the program's folders and the palette made from the window's colours (a dark desktop
// theme gives dark news pages).
#pragma once

#include "foundation/xml/xml_stylesheet.h"

#include <QPalette>

#include <filesystem>

namespace qs {

// PageParameters are the sheets' parameters for the data folder and the window palette.
TXslParameters PageParameters(const QPalette& palette, const std::filesystem::path& dataFolder);

} // namespace qs
