// foundation/net/curl_url.cpp: parsing addresses and reading their parts through libcurl.
#include "foundation/net/curl_url.h"

namespace qs {

TCurlUrl ParseCurlUrl(std::string_view url, unsigned flags) {
  TCurlUrl handle(curl_url());
  // A NUL byte would cut short the C string that libcurl reads, so such text is refused instead of
  // being parsed as a shorter address.
  if (!handle || url.find('\0') != std::string_view::npos)
    return nullptr;
  // The view may have no terminator; this copy gives libcurl one.
  const std::string text(url);
  if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), flags) != CURLUE_OK)
    return nullptr;
  return handle;
}

std::string CurlUrlPart(CURLU* url, CURLUPart part, unsigned flags) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr)
    return {};
  std::string result(text);
  curl_free(text);
  return result;
}

} // namespace qs
