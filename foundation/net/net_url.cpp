// foundation/net/net_url.cpp: origins, relative references and server names through
// libcurl's URL API.
#include "foundation/net/net_url.h"

#include "foundation/base/format.h"
#include "foundation/net/curl_url.h"
#include "foundation/net/net_error.h"

#include <algorithm>
#include <memory>

namespace qs {
namespace {

// Unknown schemes are accepted here so that the caller can reject them by name.
constexpr unsigned kParseFlags = CURLU_NON_SUPPORT_SCHEME;

TCurlUrl Parse(const std::string& url) {
  // The returned handle tests false when the text does not parse.
  return ParseCurlUrl(url, kParseFlags);
}

} // namespace

TUrlOrigin OriginOf(const std::string& url) {
  const TCurlUrl handle = Parse(url);
  if (!handle)
    throw ENetError(TNetErrorKind::Protocol, Format("Invalid address: %s", url.c_str()));
  return {LowerAscii(CurlUrlPart(handle.get(), CURLUPART_SCHEME)),
          LowerAscii(CurlUrlPart(handle.get(), CURLUPART_HOST)),
          CurlUrlPart(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT)};
}

std::string ResolveReference(const std::string& base, const std::string& reference) {
  TCurlUrl handle = Parse(base);
  // Setting a URL on the parsed base resolves a relative reference against it; an absolute
  // reference replaces it.
  if (!handle ||
      curl_url_set(handle.get(), CURLUPART_URL, reference.c_str(), kParseFlags) != CURLUE_OK)
    throw ENetError(TNetErrorKind::Redirect,
                    Format("Redirect to an invalid address: %s", reference.c_str()));
  return CurlUrlPart(handle.get(), CURLUPART_URL);
}

std::string ServerName(const std::string& url) {
  const TCurlUrl handle = Parse(url);
  if (!handle)
    return url;
  const std::string host = CurlUrlPart(handle.get(), CURLUPART_HOST);
  const std::string port = CurlUrlPart(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  return port.empty() ? host : host + ":" + port;
}

} // namespace qs
