// forms/news_activation.cpp: what activating a news row does (see news_activation.h).
#include "forms/news_activation.h"

#include <algorithm>
#include <cctype>

namespace qs {

bool IsDesktopAddress(const std::string& url) {
  const size_t colon = url.find("://");
  // A missing "://" or nothing after it refuses the address.
  if (colon == std::string::npos || colon + 3 == url.size()) {
    return false;
  }
  std::string scheme = url.substr(0, colon);
  std::ranges::transform(scheme, scheme.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const bool printable =
      std::ranges::none_of(url, [](unsigned char c) { return c <= ' ' || c == 0x7F; });
  return printable && (scheme == "http" || scheme == "https" || scheme == "ftp");
}

TNewsOpening NewsActivation(int onNewsDblClick, const std::string& url) {
  if (!IsDesktopAddress(url)) {
    return TNewsOpening::Nothing;
  }
  // Every other setting, including numbers outside 0 to 4, opens in the preview.
  return onNewsDblClick == 3 || onNewsDblClick == 4 ? TNewsOpening::Desktop : TNewsOpening::Preview;
}

} // namespace qs
