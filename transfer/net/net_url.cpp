// transfer/net/net_url.cpp: origins, relative references and server names through
// libcurl's URL API.
#include "transfer/net/net_url.h"

#include "model/base/format.h"
#include "transfer/net/net_error.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace qs {
namespace {

struct TUrlHandleDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using TUrlHandle = std::unique_ptr<CURLU, TUrlHandleDeleter>;

// Unknown schemes are accepted here so that the caller can reject them by name.
constexpr unsigned kParseFlags = CURLU_NON_SUPPORT_SCHEME;

TUrlHandle Parse(const std::string& url) {
  TUrlHandle handle(curl_url());
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), kParseFlags) != CURLUE_OK)
    return nullptr;
  return handle;
}

// Part returns one part of a parsed address, or an empty text when it has none.
std::string Part(CURLU* handle, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(handle, part, &text, flags) != CURLUE_OK)
    return {};
  std::string result(text);
  curl_free(text);
  return result;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

} // namespace

TUrlOrigin OriginOf(const std::string& url) {
  const TUrlHandle handle = Parse(url);
  if (!handle)
    throw ENetError(TNetErrorKind::Protocol, Format("Invalid address: %s", url.c_str()));
  return {Lower(Part(handle.get(), CURLUPART_SCHEME)), Lower(Part(handle.get(), CURLUPART_HOST)),
          Part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT)};
}

std::string ResolveReference(const std::string& base, const std::string& reference) {
  TUrlHandle handle = Parse(base);
  if (!handle ||
      curl_url_set(handle.get(), CURLUPART_URL, reference.c_str(), kParseFlags) != CURLUE_OK)
    throw ENetError(TNetErrorKind::Redirect,
                    Format("Redirect to an invalid address: %s", reference.c_str()));
  return Part(handle.get(), CURLUPART_URL);
}

std::string ServerName(const std::string& url) {
  const TUrlHandle handle = Parse(url);
  if (!handle)
    return url;
  const std::string host = Part(handle.get(), CURLUPART_HOST);
  const std::string port = Part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  return port.empty() ? host : host + ":" + port;
}

} // namespace qs
