// Tests of the request conventions taken from the settings: user agents, proxy choice with
// bypass masks, time-outs, conditional and delta headers, status texts.
#include "transfer/http_conventions.h"

#include "foundation/net/ftp_client.h"
#include "foundation/net/http_client.h"
#include "foundation/net/net_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace qs {
namespace {

using ::testing::ElementsAre;

// Positions matter because the settings store an index into this table (see SetUserAgentIdx).
// Index 9, one past the last of the 9 entries, and index -1 both fall back to entry 0. Entry 0 is
// stored with a '|' separator and expanded with ProgramVersionText into the header, so the stored
// text and the header differ.
TEST(HttpConventionsTest, UserAgentTableKeepsItsStoredPositions) {
  ASSERT_EQ(UserAgentList().size(), 9u);
  const std::string version = ProgramVersionText();
  EXPECT_EQ(UserAgentHeader(0), "Quillstream/" + version + " (compatible; MSIE 6.00; Quillstream " +
                                    version + "; https://www.quillstream.org )");
  EXPECT_EQ(UserAgentList()[0].substr(0, 12), "Quillstream|");
  EXPECT_EQ(UserAgentHeader(4), UserAgentHeader(3));
  EXPECT_EQ(UserAgentHeader(3), "Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)");
  EXPECT_EQ(UserAgentHeader(8), "Mozilla/5.0 [en] (Win98; I))");
  EXPECT_EQ(UserAgentHeader(9), UserAgentHeader(0));
  EXPECT_EQ(UserAgentHeader(-1), UserAgentHeader(0));
}

TEST(HttpConventionsTest, ProxyChoiceFollowsUseBypassAndPort) {
  // The fields are, in order, Use, Host, Port, bypass masks, Login, User and Password. Masks are
  // split on ';', trimmed and matched against the host without regard to case. "intranet*" is
  // anchored at the start, so my-intranet.org is still proxied.
  TProxySettings proxy{true, "proxy.lan", "", " intranet* ; *.LOCAL", false, "pu", "pp"};
  const struct {
    const char* Url;
    bool Proxied;
  } cases[] = {
      {"http://intranet.corp/feed", false}, {"http://INTRANET2/feed", false},
      {"https://wiki.local/x", false},      {"http://feeds.example.org/rss", true},
      {"http://my-intranet.org/rss", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProxyRouteFor(proxy, c.Url, 80).has_value(), c.Proxied) << c.Url;

  // Port is empty here, so the route takes the default port passed in, 80.
  const auto route = ProxyRouteFor(proxy, "http://feeds.example.org/rss", 80);
  ASSERT_TRUE(route);
  EXPECT_EQ(route->Host, "proxy.lan");
  EXPECT_EQ(route->Port, 80); // Port empty
  EXPECT_FALSE(route->Login);
  EXPECT_EQ(route->User, ""); // the login stays home while Login is off

  proxy.Port = "3128";
  proxy.Login = true;
  // With Login on, the proxy user is copied into the route, and the numeric port "3128" is used.
  const auto withLogin = ProxyRouteFor(proxy, "ftp://files.example.org/", 21);
  EXPECT_EQ(withLogin->Port, 3128);
  EXPECT_EQ(withLogin->User, "pu");
  // A port that is not a number also falls back to the default, here 21.
  proxy.Port = "proxy";
  EXPECT_EQ(ProxyRouteFor(proxy, "ftp://files.example.org/", 21)->Port, 21);

  proxy.Use = false;
  EXPECT_FALSE(ProxyRouteFor(proxy, "http://feeds.example.org/rss", 80));
}

// ConfigureHttpClient applies the settings to the client in one call. Index 2 picks its own
// user-agent entry, and the 2500 ms time-out ends up as 3 whole seconds. The third argument offers
// gzip, and it only does so while AcceptGZipEncoding is also on. CA files set before the call are
// kept.
TEST(HttpConventionsTest, ClientsAreConfiguredFromTheSettings) {
  TConfiguration settings;
  settings.SetUserAgentIdx(2);
  settings.SetConnectionTimeout(2500);
  settings.SetHttpProxy({true, "127.0.0.1", "8080", "", true, "user", "pw"});
  // The ftp proxy has an empty port, so it takes 21, and its mask "files.*" sends
  // files.example.org straight to the server with no proxy host.
  settings.SetFtpProxy({true, "127.0.0.2", "", "files.*", false, "fu", "fp"});
  THttpClient http;
  http.Settings().TrustedCaFiles = {"/kept.pem"};
  ConfigureHttpClient(http, "http://feeds.example.org/", true, settings);
  EXPECT_EQ(http.Settings().UserAgent, "Mozilla/4.0 (compatible; MSIE 4.01; Windows 98)");
  EXPECT_EQ(http.Settings().ReadTimeoutSeconds, 3);
  EXPECT_EQ(http.Settings().AcceptEncoding, "gzip");
  EXPECT_EQ(http.Settings().ProxyHost, "127.0.0.1");
  EXPECT_EQ(http.Settings().ProxyPort, 8080);
  EXPECT_EQ(http.Settings().ProxyUser, "user");
  EXPECT_THAT(http.Settings().TrustedCaFiles, ElementsAre("/kept.pem"));

  ConfigureHttpClient(http, "http://feeds.example.org/", false, settings);
  EXPECT_EQ(http.Settings().AcceptEncoding, "identity");
  settings.SetAcceptGZipEncoding(false);
  ConfigureHttpClient(http, "http://feeds.example.org/", true, settings);
  EXPECT_EQ(http.Settings().AcceptEncoding, "identity");

  TFtpClient ftp;
  ConfigureFtpClient(ftp, "ftp://other.example.org/x", settings);
  EXPECT_EQ(ftp.Settings().ProxyHost, "127.0.0.2");
  EXPECT_EQ(ftp.Settings().ProxyPort, 21);
  EXPECT_EQ(ftp.Settings().ProxyUser, ""); // Login off
  ConfigureFtpClient(ftp, "ftp://files.example.org/x", settings);
  EXPECT_EQ(ftp.Settings().ProxyHost, "");
}

TEST(HttpConventionsTest, ConditionalAndDeltaHeaders) {
  const TValidators none;
  const TValidators both{"\"v1\"", "Sat, 01 Jun 2024 10:00:00 GMT"};
  // Without validators the request asks for a fresh copy. With both validators, If-Modified-Since
  // comes before If-None-Match.
  EXPECT_THAT(ConditionalHeaders(none), ElementsAre("Cache-Control: no-cache"));
  EXPECT_THAT(
      ConditionalHeaders(both),
      ElementsAre("If-Modified-Since: Sat, 01 Jun 2024 10:00:00 GMT", "If-None-Match: \"v1\""));
  // CR and LF are stripped from the ETag, so the injected text stays inside one header line
  // instead of starting a new header.
  EXPECT_THAT(ConditionalHeaders({"\"v1\"\r\nX-Injected: 1", ""}),
              ElementsAre("If-None-Match: \"v1\"X-Injected: 1"));

  TConfiguration settings;
  // Delta headers need a validator. A count of 0 gives only "A-IM: feed", while 50 adds f-range
  // and asks for entries 1 to 50. Turning AcceptIM off drops both headers.
  EXPECT_THAT(FeedDeltaHeaders(none, settings, 50), ElementsAre());
  EXPECT_THAT(FeedDeltaHeaders(both, settings, 0), ElementsAre("A-IM: feed"));
  EXPECT_THAT(FeedDeltaHeaders(both, settings, 50),
              ElementsAre("A-IM: feed, f-range", "F-range: entries=1-50"));
  settings.SetAcceptIM(false);
  EXPECT_THAT(FeedDeltaHeaders(both, settings, 50), ElementsAre());
}

TEST(HttpConventionsTest, StatusTexts) {
  // The reason phrase is the text after the status code. When that text is missing or empty, the
  // whole status line is returned.
  EXPECT_EQ(ReasonPhrase("HTTP/1.1 404 Not Found"), "Not Found");
  EXPECT_EQ(ReasonPhrase("HTTP/1.1 500 Internal Server Error"), "Internal Server Error");
  EXPECT_EQ(ReasonPhrase("HTTP/2 404"), "HTTP/2 404");
  EXPECT_EQ(ReasonPhrase("HTTP/1.1 599 "), "HTTP/1.1 599 ");
  // Sizes below 1024 are shown in bytes and larger ones in Kb with one decimal: 1536000 / 1024 =
  // 1500.0.
  EXPECT_EQ(SizeStatusText(0), "0 bytes");
  EXPECT_EQ(SizeStatusText(1023), "1023 bytes");
  EXPECT_EQ(SizeStatusText(1024), "1.0 Kb");
  EXPECT_EQ(SizeStatusText(1536000), "1500.0 Kb");
}

// The charset value is returned in lower case with its quotes removed. The parameter name is
// matched without regard to case, spaces around '=' are allowed, and a name that only ends in
// "charset" does not count.
TEST(HttpConventionsTest, CharsetOfAContentType) {
  struct TCase {
    const char* contentType;
    const char* charset;
  };
  for (const TCase c :
       {TCase{"text/xml; charset=KOI8-R", "koi8-r"},
        TCase{"application/rss+xml;Charset=\"EUC-JP\"", "euc-jp"},
        TCase{"text/xml; q=1 ; charset = windows-1255 ; x=y", "windows-1255"},
        TCase{"text/xml", ""}, TCase{"", ""}, TCase{"text/xml; notcharset=utf-8", ""}}) {
    SCOPED_TRACE(c.contentType);
    EXPECT_EQ(ContentTypeCharset(c.contentType), c.charset);
  }
}

// The sleeps of 1100 ms make each Check fall in a new window of the guard. The second window
// brings 5000 - 10 = 4990 bytes, which passes, and the third brings only 5100 - 5000 = 100, so the
// guard throws.
TEST(HttpConventionsTest, SlowTransferGuardFailsATrickleOnly) {
  TSlowTransferGuard guard(1);
  guard.Check(10); // within the first window nothing is judged
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  guard.Check(5000); // a healthy window
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_THROW(guard.Check(5100), ENetError);
}

} // namespace
} // namespace qs
