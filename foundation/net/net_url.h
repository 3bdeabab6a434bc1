// foundation/net/net_url.h: the address handling the clients need (private to qs_net).
//
// Redirect targets are resolved against the address that answered, credentials are tied
// to the origin (scheme, host, port) they were given for, and messages name the server.
// All of it goes through libcurl's URL parser so that the client and these checks read an
// address the same way.
#pragma once

#include <string>

namespace qs {

// TUrlOrigin is what credentials are tied to. Scheme and host are lower case; the port is
// the scheme's default when the address names none, so "http://h/" and "http://h:80/" match.
struct TUrlOrigin {
  std::string Scheme;
  std::string Host;
  std::string Port;

  bool operator==(const TUrlOrigin&) const = default;
};

// OriginOf splits an absolute address; it throws ENetError (Protocol) when it cannot.
TUrlOrigin OriginOf(const std::string& url);

// ResolveReference returns `reference` (absolute, or relative as in a Location header) made
// absolute against `base`; it throws ENetError (Redirect) when the result is no address.
std::string ResolveReference(const std::string& base, const std::string& reference);

// ServerName is "host:port" for messages, or the whole text when it does not parse.
std::string ServerName(const std::string& url);

} // namespace qs
