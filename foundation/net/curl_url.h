// foundation/net/curl_url.h: parsed addresses through libcurl's URL API, for every place that
// cracks, checks or combines addresses (so that all of them read an address the same way).
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>
#include <string_view>

namespace qs {

struct TCurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using TCurlUrl = std::unique_ptr<CURLU, TCurlUrlDeleter>;

// ParseCurlUrl parses an address with libcurl's CURLU_* flags; null when libcurl refuses it
// or the text holds a NUL byte.
TCurlUrl ParseCurlUrl(std::string_view url, unsigned flags);

// CurlUrlPart is one part of a parsed address, or an empty text when it has none.
std::string CurlUrlPart(CURLU* url, CURLUPart part, unsigned flags = 0);

} // namespace qs
