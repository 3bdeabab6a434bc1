// Tests of HTTPS against a loopback server with a self-signed certificate: refused unless
// the certificate is trusted, a trusted-CA file that cannot be read fails clearly, and what
// a client verified with its own CAs is never lent to one that does not trust them.
#include "foundation/net/http_client.h"

#include "foundation/net/connection_pool.h"
#include "foundation/net/net_error.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qs {
namespace {

using test::TLoopbackHttpServer;
using ::testing::HasSubstr;

class HttpTlsTest : public ::testing::Test {
protected:
  HttpTlsTest() { fServer.Serve("/feed.xml", 200, "<rss/>", "application/rss+xml"); }

  // GetError fetches the feed and returns the error it fails with.
  ENetError GetError() {
    TStringSink sink;
    try {
      fClient.Get(fServer.Url("/feed.xml"), sink);
    } catch (const ENetError& error) {
      return error;
    }
    ADD_FAILURE() << "the request succeeded";
    return ENetError(TNetErrorKind::Protocol, "");
  }

  TLoopbackHttpServer fServer{TLoopbackHttpServer::TMode::Https};
  THttpClient fClient;
};

TEST_F(HttpTlsTest, UntrustedSelfSignedCertificateIsRefused) {
  const ENetError error = GetError();
  EXPECT_EQ(error.Kind(), TNetErrorKind::Tls);
  EXPECT_THAT(error.Message(),
              HasSubstr("The secure connection to 127.0.0.1:" + std::to_string(fServer.Port())));
}

TEST_F(HttpTlsTest, CertificateAddedAsTrustedIsAccepted) {
  fClient.Settings().TrustedCaFiles = {fServer.CertificateFile().string()};
  TStringSink sink;
  const THttpResponse response = fClient.Get(fServer.Url("/feed.xml"), sink);
  EXPECT_EQ(response.StatusCode, 200);
  EXPECT_EQ(sink.Data(), "<rss/>");
}

// A pooled client that trusts the server's certificate only through its own CA file keeps
// its connection and TLS session to itself: a client of the same pool without that file
// must still refuse the server, not resume what the first one verified.
TEST_F(HttpTlsTest, ConnectionsVerifiedWithOwnCasAreNotShared) {
  const auto pool = std::make_shared<TConnectionPool>();
  fClient.Settings().Connections = pool;
  fClient.Settings().TrustedCaFiles = {fServer.CertificateFile().string()};
  TStringSink sink;
  EXPECT_EQ(fClient.Get(fServer.Url("/feed.xml"), sink).StatusCode, 200);
  EXPECT_EQ(pool->IdleCount(), 0u);

  THttpClient other;
  other.Settings().Connections = pool;
  try {
    other.Get(fServer.Url("/feed.xml"), sink);
    ADD_FAILURE() << "the request succeeded";
  } catch (const ENetError& error) {
    EXPECT_EQ(error.Kind(), TNetErrorKind::Tls);
  }
}

TEST_F(HttpTlsTest, UnreadableTrustedCaFileIsNamedInTheError) {
  test::TempDir dir;
  const auto bogus = dir.Write("not-a-certificate.pem", "hello");
  fClient.Settings().TrustedCaFiles = {bogus.string()};
  const ENetError error = GetError();
  EXPECT_EQ(error.Kind(), TNetErrorKind::Tls);
  EXPECT_EQ(error.Message(), "Could not read the trusted certificates in " + bogus.string());
}

} // namespace
} // namespace qs
