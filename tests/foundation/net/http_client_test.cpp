// Tests of the HTTP client against a loopback server: results and events, redirects,
// authentication, credentials kept to their origin, bodies sent, stop, time-out, size
// limit and connections shared between threads.
#include "foundation/net/http_client.h"

#include "foundation/net/connection_pool.h"
#include "foundation/net/net_error.h"
#include "tests/support/loopback_http_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <thread>
#include <vector>

namespace qs {
namespace {

using test::TAuthScheme;
using test::TLoopbackHttpServer;
using ::testing::HasSubstr;

// TEventLog records what a client's transfer events reported.
struct TEventLog {
  int Begins = 0;
  std::int64_t Announced = -2;
  std::int64_t LastProgress = 0;
  int Ends = 0;

  void Attach(TTransferEvents& events) {
    events.OnBegin = [this](std::int64_t announced) {
      ++Begins;
      Announced = announced;
    };
    events.OnProgress = [this](std::int64_t done) {
      LastProgress = done;
    };
    events.OnEnd = [this] {
      ++Ends;
    };
  }
};

// AllBytes is `size` bytes cycling through every byte value, NUL and CR LF included.
std::string AllBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>(i * 7 % 256);
  return bytes;
}

// ExpectNetError runs `request` and checks that it fails with `kind` and a message that
// contains `text`.
template <typename F> void ExpectNetError(F request, TNetErrorKind kind, const std::string& text) {
  try {
    request();
    ADD_FAILURE() << "no error, expected: " << text;
  } catch (const ENetError& error) {
    EXPECT_EQ(error.Kind(), kind) << error.what();
    EXPECT_THAT(error.Message(), HasSubstr(text));
  }
}

TEST(HttpClientTest, GetDeliversBodyHeadersAndEventsWithoutDecoding) {
  TLoopbackHttpServer server;
  // The body claims gzip but is not: the client must hand it on untouched.
  const std::string body = AllBytes(50000);
  server.Serve("/feed.xml", 200, body, "application/octet-stream",
               {{"ETag", "\"v1\""},
                {"Last-Modified", "Sat, 01 Jun 2024 10:00:00 GMT"},
                {"Content-Encoding", "gzip"},
                {"Content-Disposition", "attachment; filename=\"a b.mp3\""}});
  THttpClient client;
  client.Settings().UserAgent = "Quillstream/1.9";
  client.Settings().AcceptEncoding = "gzip";
  client.Settings().CustomHeaders = {"If-None-Match: \"v0\"", "Cache-Control: no-cache"};
  TEventLog events;
  events.Attach(client.Events());
  TStringSink sink;

  const THttpResponse response = client.Get(server.Url("/feed.xml"), sink);

  EXPECT_TRUE(sink.Data() == body);
  EXPECT_EQ(response.StatusCode, 200);
  EXPECT_EQ(response.StatusLine, "HTTP/1.1 200 OK");
  EXPECT_EQ(response.FinalUrl, server.Url("/feed.xml"));
  EXPECT_EQ(response.RedirectCount, 0);
  EXPECT_EQ(response.Header("etag"), "\"v1\"");
  EXPECT_EQ(response.Header("LAST-MODIFIED"), "Sat, 01 Jun 2024 10:00:00 GMT");
  EXPECT_EQ(response.Header("Content-Encoding"), "gzip");
  EXPECT_EQ(response.Header("Content-Disposition"), "attachment; filename=\"a b.mp3\"");
  EXPECT_EQ(response.Header("Location"), "");
  EXPECT_EQ(response.ContentLength(), 50000);
  EXPECT_THAT(response.RawHeaders, HasSubstr("ETag: \"v1\"\r\n"));
  EXPECT_THAT(response.RawRequestHeaders, HasSubstr("GET /feed.xml HTTP/1.1\r\n"));
  EXPECT_THAT(response.RawRequestHeaders, HasSubstr("User-Agent: Quillstream/1.9"));

  const auto requests = server.RequestsFor("/feed.xml");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Header("User-Agent"), "Quillstream/1.9");
  EXPECT_EQ(requests[0].Header("Accept-Encoding"), "gzip");
  EXPECT_EQ(requests[0].Header("If-None-Match"), "\"v0\"");
  EXPECT_EQ(requests[0].Header("Cache-Control"), "no-cache");
  EXPECT_FALSE(requests[0].HasHeader("Cookie"));
  EXPECT_FALSE(requests[0].HasHeader("Expect"));

  EXPECT_EQ(events.Begins, 1);
  EXPECT_EQ(events.Announced, 50000);
  EXPECT_EQ(events.LastProgress, 50000);
  EXPECT_EQ(events.Ends, 1);
}

TEST(HttpClientTest, ErrorStatusIsAResultWithItsBody) {
  struct TCase {
    int Status;
    const char* StatusLine;
  };
  for (const TCase& c :
       {TCase{404, "HTTP/1.1 404 Not Found"}, TCase{500, "HTTP/1.1 500 Internal Server Error"}}) {
    SCOPED_TRACE(c.Status);
    TLoopbackHttpServer server;
    server.Serve("/page", c.Status, "what went wrong");
    THttpClient client;
    TStringSink sink;
    const THttpResponse response = client.Get(server.Url("/page"), sink);
    EXPECT_EQ(response.StatusCode, c.Status);
    EXPECT_EQ(response.StatusLine, c.StatusLine);
    EXPECT_EQ(sink.Data(), "what went wrong");
  }
}

TEST(HttpClientTest, EmptyBodyStillReportsBeginAndEnd) {
  TLoopbackHttpServer server;
  server.Serve("/empty", 200, "");
  THttpClient client;
  TEventLog events;
  events.Attach(client.Events());
  TStringSink sink;
  client.Get(server.Url("/empty"), sink);
  EXPECT_EQ(events.Begins, 1);
  EXPECT_EQ(events.Announced, 0);
  EXPECT_EQ(events.Ends, 1);
}

TEST(HttpClientTest, FollowsRelativeRedirectsAndReportsEachHop) {
  TLoopbackHttpServer server;
  server.Redirect("/old/a", 301, "/old/b"); // absolute path
  server.Redirect("/old/b", 302, "c");      // relative to /old/
  server.Serve("/old/c", 200, "final");
  THttpClient client;
  std::vector<std::pair<int, std::string>> hops;
  client.SetOnRedirect(
      [&](int status, const std::string& location) { hops.emplace_back(status, location); });
  TEventLog events;
  events.Attach(client.Events());
  TStringSink sink;

  const THttpResponse response = client.Get(server.Url("/old/a"), sink);

  EXPECT_EQ(response.StatusCode, 200);
  EXPECT_EQ(sink.Data(), "final"); // the redirects' own bodies are dropped
  EXPECT_EQ(response.FinalUrl, server.Url("/old/c"));
  EXPECT_EQ(response.RedirectCount, 2);
  EXPECT_THAT(hops, ::testing::ElementsAre(std::pair(301, server.Url("/old/b")),
                                           std::pair(302, server.Url("/old/c"))));
  EXPECT_EQ(events.Begins, 1);
  EXPECT_EQ(events.Announced, 5);
  EXPECT_EQ(events.Ends, 1);
}

TEST(HttpClientTest, FollowsTenRedirectsButNotEleven) {
  for (const int hops : {10, 11}) {
    SCOPED_TRACE(hops);
    TLoopbackHttpServer server;
    for (int i = 0; i < hops; ++i)
      server.Redirect("/hop" + std::to_string(i), 302, "/hop" + std::to_string(i + 1));
    server.Serve("/hop" + std::to_string(hops), 200, "arrived");
    THttpClient client;
    TStringSink sink;
    if (hops == 10) {
      EXPECT_EQ(client.Get(server.Url("/hop0"), sink).RedirectCount, 10);
      EXPECT_EQ(sink.Data(), "arrived");
    } else {
      ExpectNetError([&] { client.Get(server.Url("/hop0"), sink); }, TNetErrorKind::Redirect,
                     "Too many redirects (more than 10)");
      EXPECT_TRUE(server.RequestsFor("/hop11").empty());
    }
  }
}

TEST(HttpClientTest, RedirectIsReturnedWhenFollowingIsOff) {
  TLoopbackHttpServer server;
  server.Redirect("/moved", 301, "/new");
  THttpClient client;
  client.Settings().FollowRedirects = false;
  TStringSink sink;
  const THttpResponse response = client.Get(server.Url("/moved"), sink);
  EXPECT_EQ(response.StatusCode, 301);
  EXPECT_EQ(response.Header("Location"), "/new");
  EXPECT_EQ(sink.Data(), "moved");
  EXPECT_TRUE(server.RequestsFor("/new").empty());
}

TEST(HttpClientTest, RedirectsLeadOnlyToWebAndFtpAddresses) {
  for (const std::string target : {"file:///etc/passwd", "gopher://127.0.0.1/x"}) {
    SCOPED_TRACE(target);
    TLoopbackHttpServer server;
    server.Redirect("/start", 302, target);
    THttpClient client;
    TStringSink sink;
    ExpectNetError([&] { client.Get(server.Url("/start"), sink); }, TNetErrorKind::Redirect,
                   "Redirect to an address that is not allowed: " + target);
    EXPECT_EQ(sink.Data(), "");
  }
}

TEST(HttpClientTest, StartAddressMustBeHttpOrHttps) {
  THttpClient client;
  TStringSink sink;
  ExpectNetError([&] { client.Get("ftp://127.0.0.1/file", sink); }, TNetErrorKind::Protocol,
                 "Unknown Protocol");
}

TEST(HttpClientTest, CredentialsGoOnlyToTheOriginTheyWereGivenFor) {
  enum class TTarget { SameOrigin, OtherPort, OtherHostName };
  for (const TTarget target : {TTarget::SameOrigin, TTarget::OtherPort, TTarget::OtherHostName}) {
    for (const bool headerLine : {false, true}) {
      SCOPED_TRACE(static_cast<int>(target));
      SCOPED_TRACE(headerLine ? "Authorization header line" : "user and password");
      TLoopbackHttpServer origin;
      TLoopbackHttpServer other;
      const std::string landing =
          target == TTarget::SameOrigin ? origin.Url("/landing")
          : target == TTarget::OtherPort
              ? other.Url("/landing")
              : "http://localhost:" + std::to_string(origin.Port()) + "/landing";
      // Both pages ask for credentials; the start page then sends the client on.
      const auto challenge = [](const httplib::Request& request, httplib::Response& response) {
        if (!request.get_header_value("Authorization").empty())
          return false;
        response.status = 401;
        response.set_header("WWW-Authenticate", "Basic realm=\"r\"");
        response.set_content("login required", "text/plain");
        return true;
      };
      origin.Handle("/start", [&](const httplib::Request& request, httplib::Response& response) {
        if (challenge(request, response))
          return;
        response.status = 302;
        response.set_header("Location", landing);
      });
      for (TLoopbackHttpServer* server : {&origin, &other})
        server->Handle("/landing",
                       [&](const httplib::Request& request, httplib::Response& response) {
                         if (!challenge(request, response))
                           response.set_content("landed", "text/plain");
                       });
      THttpClient client;
      if (headerLine) {
        client.Settings().CustomHeaders = {"Authorization: Bearer s3cret"};
      } else {
        client.Settings().User = "reader";
        client.Settings().Password = "pw";
      }
      TStringSink sink;

      const THttpResponse response = client.Get(origin.Url("/start"), sink);

      // Elsewhere the challenge stays unanswered and its 401 is the result.
      const bool sameOrigin = target == TTarget::SameOrigin;
      EXPECT_EQ(response.StatusCode, sameOrigin ? 200 : 401);
      EXPECT_EQ(sink.Data(), sameOrigin ? "landed" : "login required");
      EXPECT_TRUE(origin.RequestsFor("/start").back().HasHeader("Authorization"));
      auto landed = origin.RequestsFor("/landing");
      for (auto& request : other.RequestsFor("/landing"))
        landed.push_back(request);
      ASSERT_FALSE(landed.empty());
      if (sameOrigin)
        EXPECT_TRUE(landed.back().HasHeader("Authorization"));
      else
        for (const auto& request : landed)
          EXPECT_FALSE(request.HasHeader("Authorization"));
    }
  }
}

TEST(HttpClientTest, MethodAfterRedirect) {
  struct TCase {
    const char* Method;
    int Status;
    const char* ExpectedMethod;
    bool KeepsBody;
  };
  const TCase cases[] = {
      {"POST", 303, "GET", false}, {"POST", 302, "GET", false}, {"POST", 307, "POST", true},
      {"POST", 308, "POST", true}, {"PUT", 303, "GET", false},  {"PUT", 307, "PUT", true},
      {"PUT", 301, "PUT", true},
  };
  const std::string payload = AllBytes(3000);
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Method) + " " + std::to_string(c.Status));
    TLoopbackHttpServer server;
    server.Redirect("/form", c.Status, "/target");
    server.Serve("/target", 200, "done");
    THttpClient client;
    TStringSink sink;
    if (std::string(c.Method) == "POST") {
      client.Post(server.Url("/form"), payload, "application/octet-stream", sink);
    } else {
      TStringSource source(payload);
      client.Put(server.Url("/form"), source, &sink);
    }
    EXPECT_EQ(sink.Data(), "done");
    const auto requests = server.RequestsFor("/target");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Method, c.ExpectedMethod);
    EXPECT_TRUE(requests[0].Body == (c.KeepsBody ? payload : ""));
  }
}

TEST(HttpClientTest, AnswersBasicAndDigestChallenges) {
  struct TCase {
    TAuthScheme Scheme;
    const char* Password;
    int Status;
    const char* Body;
  };
  const TCase cases[] = {
      {TAuthScheme::Basic, "open sesame", 200, "secret"},
      {TAuthScheme::Basic, "wrong", 401, "login required"},
      {TAuthScheme::Digest, "open sesame", 200, "secret"},
      {TAuthScheme::Digest, "wrong", 401, "login required"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Scheme == TAuthScheme::Basic ? "Basic " : "Digest ") + c.Password);
    TLoopbackHttpServer server;
    server.ServeProtected("/private", c.Scheme, "reader", "open sesame", "secret");
    THttpClient client;
    client.Settings().User = "reader";
    client.Settings().Password = c.Password;
    TStringSink sink;
    const THttpResponse response = client.Get(server.Url("/private"), sink);
    EXPECT_EQ(response.StatusCode, c.Status);
    EXPECT_EQ(sink.Data(), c.Body);
  }
}

TEST(HttpClientTest, PutAndPostBodiesArriveIntact) {
  TLoopbackHttpServer server;
  server.Serve("/upload", 201, "stored");
  server.ServeProtected("/digest-upload", TAuthScheme::Digest, "u", "p", "stored");
  server.Serve("/rpc", 200, "<methodResponse/>", "text/xml");
  const std::string payload = AllBytes(300000);

  THttpClient client;
  TEventLog events;
  events.Attach(client.Events());
  TStringSource source(payload);
  TStringSink reply;
  EXPECT_EQ(client.Put(server.Url("/upload"), source, &reply).StatusCode, 201);
  EXPECT_EQ(reply.Data(), "stored");
  EXPECT_EQ(events.Announced, 300000);
  EXPECT_EQ(events.LastProgress, 300000);
  EXPECT_EQ(events.Ends, 1);

  // The Digest challenge makes the client send the body a second time from the start.
  client.Settings().User = "u";
  client.Settings().Password = "p";
  TStringSource again(payload);
  EXPECT_EQ(client.Put(server.Url("/digest-upload"), again).StatusCode, 200);

  TStringSink response;
  EXPECT_EQ(client.Post(server.Url("/rpc"), "<methodCall/>", "text/xml", response).StatusCode, 200);
  EXPECT_EQ(response.Data(), "<methodResponse/>");

  const auto uploads = server.RequestsFor("/upload");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].Method, "PUT");
  EXPECT_TRUE(uploads[0].Body == payload);
  const auto digestUploads = server.RequestsFor("/digest-upload");
  ASSERT_FALSE(digestUploads.empty());
  EXPECT_TRUE(digestUploads.back().Body == payload);
  const auto calls = server.RequestsFor("/rpc");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Method, "POST");
  EXPECT_EQ(calls[0].Header("Content-Type"), "text/xml");
  EXPECT_EQ(calls[0].Body, "<methodCall/>");
}

// TSlowServer streams or stalls until the test releases it, so that a stopped or timed-out
// client leaves no handler running when the server shuts down.
class TSlowServer {
public:
  TSlowServer() {
    // 200 bytes every 50 ms, announced as 1 MB.
    fServer.Handle("/slow", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(1000000, "application/octet-stream",
                                    [this](size_t offset, size_t, httplib::DataSink& sink) {
                                      if (fReleased || offset >= 1000000)
                                        return false;
                                      std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                      return sink.write(std::string(200, 'x').data(), 200);
                                    });
    });
    // Headers and a few bytes, then nothing.
    fServer.Handle("/stall", [this](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("text/plain",
                                            [this](size_t offset, httplib::DataSink& sink) {
                                              if (offset == 0)
                                                return sink.write("begin", 5);
                                              WaitForRelease();
                                              return false;
                                            });
    });
    // No answer at all until released.
    fServer.Handle("/silent", [this](const httplib::Request&, httplib::Response& response) {
      WaitForRelease();
      response.set_content("late", "text/plain");
    });
  }
  ~TSlowServer() { fReleased = true; }

  std::string Url(const char* path) const { return fServer.Url(path); }

private:
  void WaitForRelease() {
    for (int i = 0; i < 500 && !fReleased; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  TLoopbackHttpServer fServer;
  std::atomic<bool> fReleased{false};
};

// The stop wakes the client's own connection cache and one borrowed from a pool alike; the
// pool gets its cache back and lends it on.
TEST(HttpClientTest, StopFromAnotherThreadEndsTheRequestAtOnce) {
  for (const bool pooled : {false, true}) {
    for (const char* path : {"/slow", "/silent"}) {
      SCOPED_TRACE(std::string(path) + (pooled ? " pooled" : ""));
      TSlowServer server;
      const auto pool = std::make_shared<TConnectionPool>();
      THttpClient client;
      if (pooled)
        client.Settings().Connections = pool;
      std::promise<void> receiving;
      bool signalled = false;
      client.Events().OnProgress = [&](std::int64_t) {
        if (!std::exchange(signalled, true))
          receiving.set_value();
      };
      std::thread stopper([&, path] {
        // While the body streams, stop after the first bytes; while the server is silent,
        // stop while the client waits for the headers.
        if (std::string(path) == "/slow")
          receiving.get_future().wait();
        else
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
        client.Stop();
      });
      TStringSink sink;
      const auto start = std::chrono::steady_clock::now();
      ExpectNetError([&] { client.Get(server.Url(path), sink); }, TNetErrorKind::Stopped,
                     "The transfer was stopped");
      stopper.join();
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
      EXPECT_LT(sink.Data().size(), 1000000u);
      EXPECT_EQ(pool->IdleCount(), pooled ? 1u : 0u);
    }
  }
}

// Update threads each make their own client for each feed; with a pool, feeds of one server
// reuse the connections the other threads left open, instead of one connection per feed.
TEST(HttpClientTest, ClientsOnSeveralThreadsReuseThePoolsConnections) {
  constexpr int kThreads = 4;
  constexpr int kFeedsPerThread = 8;
  constexpr size_t kFeeds = kThreads * kFeedsPerThread;
  for (const bool pooled : {false, true}) {
    SCOPED_TRACE(pooled ? "pooled" : "own connections");
    TLoopbackHttpServer server;
    server.Serve("/feed.xml", 200, "<rss/>", "application/rss+xml");
    const auto pool = pooled ? std::make_shared<TConnectionPool>() : nullptr;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&] {
        for (int feed = 0; feed < kFeedsPerThread; ++feed) {
          THttpClient client;
          client.Settings().Connections = pool;
          TStringSink sink;
          EXPECT_EQ(client.Get(server.Url("/feed.xml"), sink).StatusCode, 200);
        }
      });
    for (std::thread& thread : threads)
      thread.join();

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), kFeeds);
    std::set<int> connections;
    for (const auto& request : requests)
      connections.insert(request.ClientPort);
    // The server ends a connection after five requests, so a pool needs at least seven.
    if (pooled)
      EXPECT_LE(connections.size(), kFeeds / 2);
    else
      EXPECT_EQ(connections.size(), kFeeds);
  }
}

// A client keeps its connection from request to request, also after a failed one.
TEST(HttpClientTest, RequestsOfOneClientShareItsConnection) {
  TLoopbackHttpServer server;
  server.Serve("/a", 200, "first");
  server.Serve("/b", 200, "second");
  THttpClient client;
  TStringSink sink;
  client.Get(server.Url("/a"), sink);
  client.Get(server.Url("/missing"), sink);
  client.Get(server.Url("/b"), sink);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].ClientPort, requests[0].ClientPort);
  EXPECT_EQ(requests[2].ClientPort, requests[0].ClientPort);
}

TEST(HttpClientTest, ClientWorksAgainAfterAStop) {
  TLoopbackHttpServer server;
  server.Serve("/page", 200, "fine");
  THttpClient client;
  client.Stop(); // a stop with no request running does not poison the next one
  TStringSink sink;
  EXPECT_EQ(client.Get(server.Url("/page"), sink).StatusCode, 200);
  EXPECT_EQ(sink.Data(), "fine");
}

TEST(HttpClientTest, ServerThatStopsSendingHitsTheReadTimeOut) {
  TSlowServer server;
  THttpClient client;
  client.Settings().ReadTimeoutSeconds = 1;
  TStringSink sink;
  const auto start = std::chrono::steady_clock::now();
  ExpectNetError([&] { client.Get(server.Url("/stall"), sink); }, TNetErrorKind::Timeout,
                 "sent no data for 1 seconds");
  EXPECT_EQ(sink.Data(), "begin");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(HttpClientTest, BodyLargerThanTheLimitFails) {
  struct TCase {
    const char* Name;
    size_t Size;
    bool Announced;
    bool Fits;
  };
  const TCase cases[] = {
      {"announced, too large", 5000, true, false},
      {"chunked, too large", 5000, false, false},
      {"announced, exactly the limit", 1000, true, true},
      {"chunked, exactly the limit", 1000, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLoopbackHttpServer server;
    const std::string body = AllBytes(c.Size);
    // The server may still stream after the client gave up, so its handler keeps a copy.
    server.Handle("/big", [body, announced = c.Announced](const httplib::Request&,
                                                          httplib::Response& response) {
      if (announced) {
        response.set_content(body, "application/octet-stream");
        return;
      }
      response.set_chunked_content_provider("application/octet-stream",
                                            [body](size_t offset, httplib::DataSink& sink) {
                                              if (offset < body.size())
                                                return sink.write(body.data() + offset, 100);
                                              sink.done();
                                              return true;
                                            });
    });
    THttpClient client;
    client.Settings().MaxBodySize = 1000;
    TStringSink sink;
    if (c.Fits) {
      client.Get(server.Url("/big"), sink);
      EXPECT_TRUE(sink.Data() == body);
    } else {
      ExpectNetError([&] { client.Get(server.Url("/big"), sink); }, TNetErrorKind::TooLarge,
                     "exceeds the size limit of 1000 bytes");
      EXPECT_LE(sink.Data().size(), 1000u);
    }
  }
}

TEST(HttpClientTest, RefusedConnectionFailsWithAMessage) {
  int port = 0;
  {
    TLoopbackHttpServer closed;
    port = closed.Port();
  }
  THttpClient client;
  TStringSink sink;
  ExpectNetError([&] { client.Get("http://127.0.0.1:" + std::to_string(port) + "/", sink); },
                 TNetErrorKind::Connect, "Could not connect to 127.0.0.1:" + std::to_string(port));
}

TEST(HttpClientTest, ProxyGetsTheAddressAndItsCredentialsAfterA407) {
  TLoopbackHttpServer proxy;
  const std::string target = "http://feeds.example.invalid/news.xml";
  proxy.Handle(target, [](const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value("Proxy-Authorization") != "Basic cHJveHl1c2VyOnByb3h5cHc=") {
      response.status = 407;
      response.set_header("Proxy-Authenticate", "Basic realm=\"proxy\"");
      return;
    }
    response.set_content("via proxy", "text/plain");
  });
  THttpClient client;
  client.Settings().ProxyHost = "127.0.0.1";
  client.Settings().ProxyPort = proxy.Port();
  client.Settings().ProxyUser = "proxyuser";
  client.Settings().ProxyPassword = "proxypw";
  TStringSink sink;
  EXPECT_EQ(client.Get(target, sink).StatusCode, 200);
  EXPECT_EQ(sink.Data(), "via proxy");
  const auto requests = proxy.RequestsFor(target);
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().Header("Proxy-Authorization"), "Basic cHJveHl1c2VyOnByb3h5cHc=");
}

} // namespace
} // namespace qs
