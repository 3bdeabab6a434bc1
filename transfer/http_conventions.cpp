// transfer/http_conventions.cpp: request set-up from the settings, the user agent table and
// the header and status texts shared by every transfer.
#include "transfer/http_conventions.h"

#include "foundation/base/format.h"
#include "foundation/net/connection_pool.h"
#include "foundation/net/ftp_client.h"
#include "foundation/net/http_client.h"
#include "foundation/net/net_error.h"
#include "foundation/text/file_mask.h"
#include "foundation/text/text_util.h"
#include "transfer/url_tools.h"

#include "qs_version.h"

#include <algorithm>
#include <charconv>

namespace qs {
namespace {

// The site address goes into the first user agent entry.
constexpr const char* kProductSite = "https://www.quillstream.org";

// PortNumber reads a port; `fallback` when the text is no number from 1 to 65535.
int PortNumber(std::string_view text, int fallback) {
  // For example, " 8080 " gives 8080; "80a" fails the end check, and "0" or "70000" fail the range
  // check, so each of those gives `fallback`.
  text = Trim(text);
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || port < 1 ||
      port > 65535)
    return fallback;
  return port;
}

std::string WithoutLineBreaks(std::string_view value) {
  std::string clean(value);
  // Removing CR and LF keeps a stored value from splitting or adding header lines.
  std::erase_if(clean, [](char c) { return c == '\r' || c == '\n'; });
  return clean;
}

} // namespace

std::string ProgramVersionText() {
  return Format("%d.%d", QS_VERSION_MAJOR, QS_VERSION_MINOR);
}

const std::vector<std::string>& UserAgentList() {
  // The list is built once, on first use, because it embeds the version text. Each entry is a
  // display name, a '|', then the header value.
  static const std::vector<std::string> list = [] {
    const std::string version = ProgramVersionText();
    return std::vector<std::string>{
        "Quillstream|Quillstream/" + version + " (compatible; MSIE 6.00; Quillstream " + version +
            "; " + kProductSite + " )",
        "Internet Explorer 3.x|Mozilla/2.0 (compatible; MSIE 3.02; Windows 95)",
        "Internet Explorer 4.x|Mozilla/4.0 (compatible; MSIE 4.01; Windows 98)",
        "Internet Explorer 5.x|Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)",
        "Internet Explorer 5.x|Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)",
        "Internet Explorer 6.x|Mozilla/5.0 (compatible; MSIE 6.00; Windows 98)",
        "Netscape Navigator 3.x|Mozilla/3.04 (Win98; I))",
        "Netscape Navigator 4.x|Mozilla/4.05 [en] (Win98; I))",
        "Mozilla|Mozilla/5.0 [en] (Win98; I))",
    };
  }();
  return list;
}

std::string UserAgentHeader(int index) {
  const std::vector<std::string>& list = UserAgentList();
  // An index outside the list selects the first entry.
  const std::string& entry =
      index >= 0 && static_cast<size_t>(index) < list.size() ? list[index] : list.front();
  // Only the text after the first '|' is returned: "Mozilla|Mozilla/5.0 [en] (Win98; I))" gives
  // "Mozilla/5.0 [en] (Win98; I))".
  return entry.substr(entry.find('|') + 1);
}

std::optional<TProxyRoute> ProxyRouteFor(const TProxySettings& record, std::string_view url,
                                         int defaultPort) {
  if (!record.Use || Trim(record.Server).empty())
    return std::nullopt;
  if (!Trim(record.Bypass).empty()) {
    TUrlParts parts;
    // Bypass masks are matched against the host only. If the address cannot be split, the bypass
    // list is ignored and the proxy is used.
    if (SplitUrl(url, parts) && MatchesMaskList(parts.Host, record.Bypass))
      return std::nullopt;
  }
  // A blank or invalid port gives the caller's default port: 80 for HTTP, 21 for FTP.
  TProxyRoute route{std::string(Trim(record.Server)), PortNumber(record.Port, defaultPort)};
  if (record.Login) {
    route.Login = true;
    route.User = record.Username;
    route.Password = record.Password;
  }
  return route;
}

long ReadTimeoutSeconds(const TConfiguration& settings) {
  const long milliseconds = settings.ConnectionTimeout();
  // Milliseconds are rounded up to whole seconds with a floor of 1: 1500 gives 2, and 0 gives 1.
  return std::max(1L, (milliseconds + 999) / 1000);
}

namespace {

// ApplyProxyAndTimeouts sets a client's proxy (none when the record or its bypass masks say
// so) and its time-outs from the settings.
template <typename TClientSettings>
void ApplyProxyAndTimeouts(TClientSettings& client, const TProxySettings& proxy,
                           std::string_view url, int defaultPort, const TConfiguration& settings) {
  const auto route = ProxyRouteFor(proxy, url, defaultPort);
  client.ProxyHost = route ? route->Host : std::string();
  client.ProxyPort = route ? route->Port : 0;
  client.ProxyUser = route ? route->User : std::string();
  client.ProxyPassword = route ? route->Password : std::string();
  client.ReadTimeoutSeconds = ReadTimeoutSeconds(settings);
  // The connect time-out reuses the read time-out.
  client.ConnectTimeoutSeconds = client.ReadTimeoutSeconds;
}

} // namespace

void ConfigureHttpClient(THttpClient& client, std::string_view url, bool allowGzip,
                         const TConfiguration& settings) {
  THttpSettings& http = client.Settings();
  ApplyProxyAndTimeouts(http, settings.HttpProxy(), url, 80, settings);
  http.UserAgent = UserAgentHeader(settings.UserAgentIdx());
  // gzip is offered only when both the caller and the setting allow it; otherwise the client asks
  // for "identity".
  http.AcceptEncoding = allowGzip && settings.AcceptGZipEncoding() ? "gzip" : "identity";
  http.Connections = ProgramConnections();
}

std::shared_ptr<TConnectionPool> ProgramConnections() {
  // One pool, created on first call, is shared by every configured HTTP client, so connections can
  // be reused across transfers.
  static const std::shared_ptr<TConnectionPool> pool = std::make_shared<TConnectionPool>();
  return pool;
}

void ConfigureFtpClient(TFtpClient& client, std::string_view url, const TConfiguration& settings) {
  ApplyProxyAndTimeouts(client.Settings(), settings.FtpProxy(), url, 21, settings);
}

std::vector<std::string> ConditionalHeaders(const TValidators& validators) {
  if (validators.Empty())
    return {"Cache-Control: no-cache"};
  std::vector<std::string> lines;
  if (!validators.LastModified.empty())
    lines.push_back("If-Modified-Since: " + WithoutLineBreaks(validators.LastModified));
  if (!validators.ETag.empty())
    lines.push_back("If-None-Match: " + WithoutLineBreaks(validators.ETag));
  return lines;
}

std::vector<std::string> FeedDeltaHeaders(const TValidators& validators,
                                          const TConfiguration& settings, int entryLimit) {
  // Delta requests are sent only for a known previous copy and when AcceptIM is on. For example,
  // an entryLimit of 25 yields "F-range: entries=1-25"; 0 or less asks for the delta without a
  // range.
  if (validators.Empty() || !settings.AcceptIM())
    return {};
  if (entryLimit <= 0)
    return {"A-IM: feed"};
  return {"A-IM: feed, f-range", Format("F-range: entries=1-%d", entryLimit)};
}

std::string ContentTypeCharset(std::string_view contentType) {
  // Parameters follow the media type, each "; name=value", the value possibly quoted.
  for (size_t semicolon = contentType.find(';'); semicolon != std::string_view::npos;) {
    const size_t next = contentType.find(';', semicolon + 1);
    const std::string_view parameter = contentType.substr(
        semicolon + 1, next == std::string_view::npos ? next : next - semicolon - 1);
    semicolon = next;
    const size_t equals = parameter.find('=');
    if (equals == std::string_view::npos ||
        LowerAscii(Trim(parameter.substr(0, equals))) != "charset")
      continue;
    std::string_view value = Trim(parameter.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = Trim(value.substr(1, value.size() - 2));
    return LowerAscii(value);
  }
  return {};
}

std::string ReasonPhrase(std::string_view statusLine) {
  // For example, "HTTP/1.1 404 Not Found" gives "Not Found". "HTTP/1.1 200" or a line with only
  // blanks after the code gives back the whole line.
  const size_t first = statusLine.find(' ');
  const size_t second = first == std::string_view::npos ? first : statusLine.find(' ', first + 1);
  if (second == std::string_view::npos)
    return std::string(statusLine);
  const std::string_view reason = Trim(statusLine.substr(second + 1));
  return std::string(reason.empty() ? statusLine : reason);
}

TSlowTransferGuard::TSlowTransferGuard(long windowSeconds)
    : fWindow(std::chrono::seconds(windowSeconds)), fWindowStart(std::chrono::steady_clock::now()) {
}

// `done` is the running byte total. At the end of each window, at least kMinBytes must have
// arrived since the window began; then a new window starts from now and `done`.
void TSlowTransferGuard::Check(std::int64_t done) {
  const auto now = std::chrono::steady_clock::now();
  // Calls made inside the current window do nothing, so frequent checks are cheap.
  if (now - fWindowStart < fWindow)
    return;
  if (done - fWindowBytes < kMinBytes)
    throw ENetError(TNetErrorKind::Timeout,
                    Format("The server sent less than %lld bytes in %lld seconds",
                           static_cast<long long>(kMinBytes),
                           static_cast<long long>(
                               std::chrono::duration_cast<std::chrono::seconds>(fWindow).count())));
  fWindowStart = now;
  fWindowBytes = done;
}

std::string SizeStatusText(std::int64_t bytes) {
  // For example, 1536 gives "1.5 Kb" and 512 gives "512 bytes". Below 1024 the value always fits
  // the int cast.
  if (bytes >= 1024)
    return Format("%.1f Kb", static_cast<double>(bytes) / 1024.0);
  return Format("%d bytes", static_cast<int>(bytes));
}

} // namespace qs
