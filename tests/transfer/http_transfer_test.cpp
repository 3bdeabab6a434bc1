// Tests of GET and PUT with the program's conventions against loopback servers that record
// every request: validators and 304, no-cache, delta headers, gzip offered and decoded,
// redirects, authentication, proxies, error answers and the protocol log.
#include "transfer/http_transfer.h"

#include "tests/support/loopback_http_server.h"
#include "tests/transfer/transfer_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qs {
namespace {

using test::TAuthScheme;
using test::TLoopbackHttpServer;
using ::testing::HasSubstr;
using ::testing::Not;

// Each test gets a fresh loopback server that records requests, a client and loopback settings.
// Fetch sends a request through FetchUrl with these, and Request builds a URL on fServer.
class HttpTransferTest : public ::testing::Test {
protected:
  TFetchResult Fetch(THttpRequest request, const THttpEvents& events = {}) {
    return FetchUrl(fClient, *fSettings, request, events);
  }
  THttpRequest Request(const std::string& path) {
    THttpRequest request;
    request.Url = fServer.Url(path);
    return request;
  }

  TLoopbackHttpServer fServer;
  THttpClient fClient;
  // The settings are held by pointer and read at each Fetch, so a test can change them between two
  // fetches and the next fetch sees the change.
  std::shared_ptr<TConfiguration> fSettings = test::LoopbackSettings();
};

TEST_F(HttpTransferTest, ValidatorsComeBackAndA304IsNotModified) {
  // The server answers 304 only when the client sends back the ETag it handed out.
  fServer.Handle("/feed.xml", [](const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value("If-None-Match") == "\"v1\"") {
      response.status = 304;
      return;
    }
    response.set_header("ETag", "\"v1\"");
    response.set_header("Last-Modified", "Sat, 01 Jun 2024 10:00:00 GMT");
    response.set_content("<rss/>", "application/rss+xml");
  });
  const TFetchResult first = Fetch(Request("/feed.xml"));
  ASSERT_EQ(first.Outcome, THttpOutcome::Ok) << first.ErrorText;
  EXPECT_EQ(first.Body, "<rss/>");
  // The validators are taken from the ETag and Last-Modified headers of the answer.
  EXPECT_EQ(first.Validators, (TValidators{"\"v1\"", "Sat, 01 Jun 2024 10:00:00 GMT"}));

  THttpRequest again = Request("/feed.xml");
  again.Validators = first.Validators;
  const TFetchResult second = Fetch(again);
  EXPECT_EQ(second.Outcome, THttpOutcome::NotModified);
  EXPECT_EQ(second.Body, "");

  const auto requests = fServer.RequestsFor("/feed.xml");
  ASSERT_EQ(requests.size(), 2u);
  // The first request has no validators, so it carries no-cache. The second carries both
  // conditional headers and no Cache-Control.
  EXPECT_EQ(requests[0].Header("Cache-Control"), "no-cache");
  EXPECT_FALSE(requests[0].HasHeader("If-None-Match"));
  EXPECT_FALSE(requests[0].HasHeader("If-Modified-Since"));
  EXPECT_EQ(requests[1].Header("If-None-Match"), "\"v1\"");
  EXPECT_EQ(requests[1].Header("If-Modified-Since"), "Sat, 01 Jun 2024 10:00:00 GMT");
  EXPECT_FALSE(requests[1].HasHeader("Cache-Control"));
  EXPECT_THAT(requests[1].Header("User-Agent"), HasSubstr("Quillstream/"));
  EXPECT_EQ(requests[1].Header("Accept-Encoding"), "gzip");
}

TEST_F(HttpTransferTest, DeltaRequestHeadersAndA226Answer) {
  // A 226 answer to a delta request counts as Ok, and its body is returned as it came.
  fServer.Serve("/feed.xml", 226, "<rss>delta</rss>", "application/rss+xml", {{"IM", "feed"}});
  THttpRequest request = Request("/feed.xml");
  request.Validators = {"\"v1\"", ""};
  request.ExtraHeaders = FeedDeltaHeaders(request.Validators, *fSettings, 50);
  const TFetchResult fetched = Fetch(request);
  EXPECT_EQ(fetched.Outcome, THttpOutcome::Ok);
  EXPECT_EQ(fetched.Body, "<rss>delta</rss>");
  // at(0) throws if no request was recorded, so the test fails rather than reading past the end.
  const auto sent = fServer.RequestsFor("/feed.xml").at(0);
  EXPECT_EQ(sent.Header("A-IM"), "feed, f-range");
  EXPECT_EQ(sent.Header("F-range"), "entries=1-50");
}

TEST_F(HttpTransferTest, GzipIsDecodedOnlyWhenItWasOffered) {
  const std::string text(100000, 'x');
  // (The content types are ones the test server does not compress on its own.)
  fServer.Serve("/gz", 200, test::Gzip(text), "application/octet-stream",
                {{"Content-Encoding", "gzip"}});
  const TFetchResult decoded = Fetch(Request("/gz"));
  ASSERT_EQ(decoded.Outcome, THttpOutcome::Ok) << decoded.ErrorText;
  EXPECT_EQ(decoded.Body, text);
  // RawBytes counts the packed bytes on the wire, not the 100000 they unpack to.
  EXPECT_EQ(decoded.RawBytes, static_cast<std::int64_t>(test::Gzip(text).size()));

  // Without the offer the bytes are handed on as they came.
  fSettings->SetAcceptGZipEncoding(false);
  const TFetchResult raw = Fetch(Request("/gz"));
  EXPECT_EQ(raw.Body, test::Gzip(text));
  EXPECT_EQ(fServer.RequestsFor("/gz").back().Header("Accept-Encoding"), "identity");
}

TEST_F(HttpTransferTest, BrokenGzipAndBombsFail) {
  fServer.Serve("/broken", 200, "<rss>not packed</rss>", "application/octet-stream",
                {{"Content-Encoding", "gzip"}});
  // 64 << 20 bytes of zeros are packed, and 1 << 20 = 1048576 is the cap quoted in the error.
  fServer.Serve("/bomb", 200, test::GzipBomb(64 << 20), "application/octet-stream",
                {{"Content-Encoding", "gzip"}});
  const TFetchResult broken = Fetch(Request("/broken"));
  EXPECT_EQ(broken.Outcome, THttpOutcome::Failed);
  EXPECT_EQ(broken.ErrorText, "Not a gzip");
  // A body that fails to decode is not returned in part.
  EXPECT_EQ(broken.Body, "");

  THttpRequest bomb = Request("/bomb");
  bomb.MaxDecodedSize = 1 << 20;
  const TFetchResult exploded = Fetch(bomb);
  EXPECT_EQ(exploded.Outcome, THttpOutcome::Failed);
  EXPECT_EQ(exploded.NetError, TNetErrorKind::TooLarge);
  EXPECT_EQ(exploded.ErrorText, "The unpacked data exceeds the size limit of 1048576 bytes");
}

TEST_F(HttpTransferTest, RedirectsSetTheFinalAddressAndThePermanentFlag) {
  fServer.Redirect("/old", 301, "/tmp");
  fServer.Redirect("/tmp", 302, "/new");
  fServer.Redirect("/moved", 301, "/new");
  fServer.Serve("/new", 200, "here", "text/plain");
  std::vector<int> hops;
  THttpEvents events;
  // OnRedirect is called once per hop with that hop's status.
  events.OnRedirect = [&](int status, const std::string&) {
    hops.push_back(status);
  };
  const TFetchResult chain = Fetch(Request("/old"), events);
  EXPECT_EQ(chain.Body, "here");
  EXPECT_EQ(chain.FinalUrl, fServer.Url("/new"));
  // MovedPermanently follows only the last hop. /old goes 301 then 302, so it is false, while
  // /moved goes 301 straight to /new, so it is true.
  EXPECT_FALSE(chain.MovedPermanently); // the last hop was a 302
  EXPECT_THAT(hops, ::testing::ElementsAre(301, 302));
  const TFetchResult moved = Fetch(Request("/moved"));
  EXPECT_TRUE(moved.MovedPermanently);
  EXPECT_EQ(moved.FinalUrl, fServer.Url("/new"));
}

TEST_F(HttpTransferTest, TenHopsAreFollowedElevenFailAndFileIsNeverATarget) {
  // Routes /hop0 to /hop10 each redirect to the next, and /hop11 answers.
  for (int i = 0; i < 11; ++i)
    fServer.Redirect("/hop" + std::to_string(i), 302, "/hop" + std::to_string(i + 1));
  fServer.Serve("/hop11", 200, "end", "text/plain");
  // From /hop1 the answer is 10 redirects away, which is allowed. From /hop0 it is 11, which
  // fails.
  EXPECT_EQ(Fetch(Request("/hop1")).Body, "end");
  const TFetchResult tooMany = Fetch(Request("/hop0"));
  EXPECT_EQ(tooMany.Outcome, THttpOutcome::Failed);
  EXPECT_EQ(tooMany.NetError, TNetErrorKind::Redirect);

  // A redirect to a file: address is refused without reading anything.
  fServer.Redirect("/local", 302, "file:///etc/passwd");
  const TFetchResult local = Fetch(Request("/local"));
  EXPECT_EQ(local.Outcome, THttpOutcome::Failed);
  EXPECT_THAT(local.ErrorText, HasSubstr("not allowed"));
  EXPECT_EQ(local.Body, "");
}

TEST_F(HttpTransferTest, BasicAndDigestNeedBothCredentials) {
  fServer.ServeProtected("/basic", TAuthScheme::Basic, "reader", "s3cret", "basic body");
  fServer.ServeProtected("/digest", TAuthScheme::Digest, "reader", "s3cret", "digest body");
  for (const char* path : {"/basic", "/digest"}) {
    THttpRequest request = Request(path);
    request.User = "reader";
    request.Password = "s3cret";
    const TFetchResult fetched = Fetch(request);
    EXPECT_EQ(fetched.Outcome, THttpOutcome::Ok) << path << ": " << fetched.ErrorText;
    EXPECT_THAT(fetched.Body, HasSubstr("body"));

    // Credentials are used only when both the user and the password are set. With an empty
    // password no Authorization header is sent, and the 401 is reported as a failure.
    request.Password.clear(); // a user without a password is not tried
    const TFetchResult refused = Fetch(request);
    EXPECT_EQ(refused.Outcome, THttpOutcome::Failed);
    EXPECT_EQ(refused.ErrorText, "Unauthorized");
    EXPECT_EQ(refused.ErrorDetail, "login required");
    EXPECT_FALSE(fServer.RequestsFor(path).back().HasHeader("Authorization"));
  }
}

TEST_F(HttpTransferTest, ErrorAnswersGiveTheirReasonAndGoneIsSeparate) {
  // The body of an error answer goes to ErrorDetail and never to Body. A 410 gives its own Gone
  // outcome, and the empty 403 is expected to give the text "Gone".
  fServer.Serve("/missing", 404, "<html>no such feed</html>", "text/html");
  fServer.Serve("/gone", 410, "gone for good", "text/plain");
  fServer.Serve("/forbidden", 403, "", "text/plain");
  const TFetchResult missing = Fetch(Request("/missing"));
  EXPECT_EQ(missing.Outcome, THttpOutcome::Failed);
  EXPECT_EQ(missing.ErrorText, "Not Found");
  EXPECT_EQ(missing.ErrorDetail, "<html>no such feed</html>");
  EXPECT_EQ(missing.Body, ""); // an error page is no feed
  EXPECT_EQ(Fetch(Request("/gone")).Outcome, THttpOutcome::Gone);
  EXPECT_EQ(Fetch(Request("/forbidden")).ErrorText, "Gone");
}

TEST_F(HttpTransferTest, LogShowsTheExchangeButHidesCredentials) {
  fServer.ServeProtected("/basic", TAuthScheme::Basic, "reader", "s3cret", "ok");
  THttpRequest request = Request("/basic");
  request.User = "reader";
  request.Password = "s3cret";
  const TFetchResult fetched = Fetch(request);
  // The log shows the request line with the URL in quotes, the status line, and the Authorization
  // header with its value replaced.
  EXPECT_THAT(fetched.Log, HasSubstr("GET \"" + request.Url + "\"\r\n"));
  EXPECT_THAT(fetched.Log, HasSubstr("HTTP/1.1 200 OK\r\n"));
  EXPECT_THAT(fetched.Log, HasSubstr("Authorization: Basic (hidden)"));
  EXPECT_THAT(fetched.Log, Not(HasSubstr("cmVhZGVyOnMzY3JldA"))); // base64 of reader:s3cret

  // A failure before any answer still logs the request line.
  const TFetchResult refused = Fetch({"http://127.0.0.1:1/feed"});
  EXPECT_EQ(refused.Outcome, THttpOutcome::Failed);
  EXPECT_THAT(refused.Log, HasSubstr("GET \"http://127.0.0.1:1/feed\""));
  // An address with a scheme the client does not handle fails with this text.
  EXPECT_EQ(Fetch({"gopher://example.org/"}).ErrorText, "Unknown Protocol");
}

TEST_F(HttpTransferTest, ProxyLoginAndBypassMasks) {
  TLoopbackHttpServer proxy;
  const std::string target = "http://localhost:" + std::to_string(fServer.Port()) + "/feed";
  proxy.Handle(target, [](const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value("Proxy-Authorization") != "Basic cHU6cHA=") { // pu:pp
      response.status = 407;
      response.set_header("Proxy-Authenticate", "Basic realm=\"proxy\"");
      return;
    }
    response.set_content("via proxy", "text/plain");
  });
  fServer.Serve("/feed", 200, "direct", "text/plain");
  // Login is off at first, so the proxy's 407 cannot be answered.
  TProxySettings record{true, "127.0.0.1", std::to_string(proxy.Port()), "10.*; 127.0.0.*", false,
                        "pu", "pp"};
  fSettings->SetHttpProxy(record);

  const TFetchResult refused = Fetch({target});
  EXPECT_EQ(refused.Outcome, THttpOutcome::Failed);
  EXPECT_EQ(refused.ErrorText, "Proxy login required");

  record.Login = true;
  fSettings->SetHttpProxy(record);
  // With Login on, the proxy first answers 407 and is then asked again with the credentials.
  EXPECT_EQ(Fetch({target}).Body, "via proxy");
  // 127.0.0.1 matches a bypass mask: straight to the server.
  EXPECT_EQ(Fetch(Request("/feed")).Body, "direct");
  // The three requests come from the refused fetch plus the two of the fetch with Login on. The
  // direct fetch adds none.
  EXPECT_EQ(proxy.Requests().size(), 3u); // the refused one, the challenge, the answered one
}

// PreemptiveBasic sends the credentials with the first request, so the server records a single
// request. The handler stores the body and answers 201, which counts as Ok. A PUT carries no
// Cache-Control.
TEST_F(HttpTransferTest, PutSendsBasicAtOnceAndJudgesTheAnswer) {
  std::string stored;
  fServer.Handle("/dav/sync.xml",
                 [&](const httplib::Request& request, httplib::Response& response) {
                   if (request.get_header_value("Authorization") != "Basic dTpw") { // u:p
                     response.status = 401;
                     return;
                   }
                   stored = request.body;
                   response.status = 201;
                 });
  fServer.Serve("/dav/locked.xml", 403, "read only", "text/plain");
  const std::string body = "<sync/>";
  TStringSource source(body);
  THttpRequest request = Request("/dav/sync.xml");
  request.User = "u";
  request.Password = "p";
  request.PreemptiveBasic = true;
  const THttpResult put = HttpPut(fClient, *fSettings, request, source);
  EXPECT_EQ(put.Outcome, THttpOutcome::Ok) << put.ErrorText;
  EXPECT_EQ(stored, body);
  EXPECT_EQ(fServer.RequestsFor("/dav/sync.xml").size(), 1u); // no challenge round trip
  EXPECT_THAT(put.Log, HasSubstr("PUT \""));
  EXPECT_FALSE(fServer.RequestsFor("/dav/sync.xml")[0].HasHeader("Cache-Control"));

  request.Url = fServer.Url("/dav/locked.xml");
  // The first PUT read the source to its end. Rewind starts it again so the second PUT sends the
  // whole body.
  source.Rewind();
  // A 403 answer to a PUT is expected to give the Gone outcome.
  EXPECT_EQ(HttpPut(fClient, *fSettings, request, source).Outcome, THttpOutcome::Gone);
}

} // namespace
} // namespace qs
