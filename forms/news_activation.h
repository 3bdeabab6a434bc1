// forms/news_activation.h: what a double-click or Enter on a news row does, chosen by the
// "Double-click on news" preference (OnNewsDblClick).
#pragma once

#include <string>

namespace qs {

enum class TNewsOpening {
  Nothing, // the item has no address that may be opened
  Preview, // the preview browser goes to the item's address
  Desktop, // the desktop's web browser opens the item's address
};

// NewsActivation decides for an item whose address is url. "Open Source in Current Browser"
// (3) and "in New Browser Window" (4) hand the address to the desktop; the others show it in
// the preview, which also stands in for the separate news window of "Open" (0) and "Open
// Source" (1). Only web and FTP addresses leave the program.
TNewsOpening NewsActivation(int onNewsDblClick, const std::string& url);

// IsDesktopAddress: an http, https or ftp address, the only ones handed to the desktop.
bool IsDesktopAddress(const std::string& url);

} // namespace qs
