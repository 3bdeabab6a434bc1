// transfer/http_conventions.h: how every request of the program is set up from the
// settings: proxies with their bypass lists and logins, the user agent, accepted encodings,
// time-outs, the connections all of them share, conditional and delta-encoding request
// headers, and the texts shown for statuses and sizes.
//
// ConfigureHttpClient is applied before every HTTP request (feed updates, transfer jobs,
// page monitors), ConfigureFtpClient before every FTP session. Both touch only the client
// they are given and read an unchanging settings snapshot, so any thread may call them.
#pragma once

#include "settings/configuration.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

class TConnectionPool;
class THttpClient;
class TFtpClient;

// The user agents the user chooses from (Protocol\UserAgentIdx). Each entry is a display
// name and the header value separated by "|". Stored indexes refer to these positions, so
// the repeated entry at index 4 stays.
const std::vector<std::string>& UserAgentList();

// UserAgentHeader is the header value of the entry at `index`; an index outside the list
// gives entry 0.
std::string UserAgentHeader(int index);

// ProgramVersionText is the short version text, "major.minor".
std::string ProgramVersionText();

// TProxyRoute is the proxy a request goes through.
struct TProxyRoute {
  std::string Host;
  int Port = 0;
  bool Login = false; // the record asks for a login: User and Password answer a challenge
  std::string User;
  std::string Password;
};

// ProxyRouteFor picks the proxy of `record` for `url`: none when the record is off, names no
// server, or when the address's host matches one of the Bypass masks ("*", "?"; entries
// separated by ";", trimmed, case ignored). The port is Port as a number, `defaultPort`
// when it is none.
std::optional<TProxyRoute> ProxyRouteFor(const TProxySettings& record, std::string_view url,
                                         int defaultPort);

// ReadTimeoutSeconds is Networking\ConnectionTimeout (milliseconds) in whole seconds, at
// least one.
long ReadTimeoutSeconds(const TConfiguration& settings);

// ProgramConnections is the pool of connections, DNS answers and TLS sessions that every
// HTTP request of the program shares, whichever update thread or job makes it: feeds of one
// server reuse one another's connections. Created on first use, freed with the last client.
std::shared_ptr<TConnectionPool> ProgramConnections();

// ConfigureHttpClient sets a client up for a request of `url`: the HTTP proxy (its login
// only when the record's Login is on), the read time-out, the user agent,
// Accept-Encoding: "gzip" when Protocol\AcceptGZipEncoding is on and the caller can decode
// gzip, else "identity", and the program's connections. Other settings of the client
// (headers, credentials, trusted CAs) are left as they are.
void ConfigureHttpClient(THttpClient& client, std::string_view url, bool allowGzip,
                         const TConfiguration& settings);

// ConfigureFtpClient sets the FTP proxy (port 21 by default, its login only when the
// record's Login is on) and the time-outs for a session with `url`'s server.
void ConfigureFtpClient(TFtpClient& client, std::string_view url, const TConfiguration& settings);

// TValidators are the validators of the last successful response of a resource.
struct TValidators {
  std::string ETag;
  std::string LastModified;

  bool Empty() const { return ETag.empty() && LastModified.empty(); }
  bool operator==(const TValidators&) const = default;
};

// ConditionalHeaders are If-Modified-Since and If-None-Match for the validators that are
// set, or "Cache-Control: no-cache" when there are none. Line breaks in stored values are
// dropped, so a server cannot smuggle header lines in through its validators.
std::vector<std::string> ConditionalHeaders(const TValidators& validators);

// FeedDeltaHeaders are the delta-encoding (RFC 3229) lines of a feed request: none without
// validators or when Protocol\AcceptIM is off; else "A-IM: feed", and with an entry limit
// above 0 "A-IM: feed, f-range" and "F-range: entries=1-<limit>".
std::vector<std::string> FeedDeltaHeaders(const TValidators& validators,
                                          const TConfiguration& settings, int entryLimit);

// ReasonPhrase is the text after the code of a status line ("HTTP/1.1 404 Not Found" gives
// "Not Found"), or the whole line when it has none.
std::string ReasonPhrase(std::string_view statusLine);

// ContentTypeCharset is the charset parameter of a Content-Type value, unquoted and in
// lower case ("text/xml; Charset=\"KOI8-R\"" gives "koi8-r"); empty when there is none.
std::string ContentTypeCharset(std::string_view contentType);

// TSlowTransferGuard fails a transfer that trickles: fewer than MinBytes in a whole read
// time-out. The clients fail only when nothing at all arrives for that long, so a server
// that drips a byte now and then would otherwise hold a transfer for ever.
class TSlowTransferGuard {
public:
  static constexpr std::int64_t kMinBytes = 1024;

  explicit TSlowTransferGuard(long windowSeconds);

  // Check takes the bytes moved so far; it throws ENetError (Timeout) when the last window
  // moved fewer than kMinBytes.
  void Check(std::int64_t done);

private:
  std::chrono::steady_clock::duration fWindow;
  std::chrono::steady_clock::time_point fWindowStart;
  std::int64_t fWindowBytes = 0;
};

// SizeStatusText is "%.1f Kb" from 1024 bytes on, else "%d bytes".
std::string SizeStatusText(std::int64_t bytes);

} // namespace qs
