// tests/support/loopback_http_server.h: an in-process HTTP or HTTPS server on 127.0.0.1
// for tests that exercise clients against a real server.
//
// The server listens on an ephemeral port from construction to destruction, answers each
// path with a handler the test registers (canned answers, redirects, protected pages or
// any cpp-httplib handler, e.g. one that streams slowly) and records every request it
// receives. In HTTPS mode it presents a self-signed certificate for 127.0.0.1 and
// localhost, generated for the test and written to CertificateFile() so that a client can
// be told to trust it. A path without a handler is answered with 404.
#pragma once

#include "tests/support/temp_dir.h"

#include <httplib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qs::test {

// TRecordedRequest is one request as the server received it.
struct TRecordedRequest {
  std::string Method;
  std::string Path; // as sent, before any "?"; an absolute address when sent to a proxy
  httplib::Headers Headers;
  std::string Body;
  int ClientPort = 0; // the same port again means the client kept its connection

  // Header returns the first value of a header (case does not matter), or an empty text.
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const { return Headers.count(name) > 0; }
};

enum class TAuthScheme { Basic, Digest };

class TLoopbackHttpServer {
public:
  enum class TMode { Http, Https };
  using THandler = std::function<void(const httplib::Request&, httplib::Response&)>;

  explicit TLoopbackHttpServer(TMode mode = TMode::Http);
  ~TLoopbackHttpServer();
  TLoopbackHttpServer(const TLoopbackHttpServer&) = delete;
  TLoopbackHttpServer& operator=(const TLoopbackHttpServer&) = delete;

  int Port() const { return fPort; }

  // Url is the server's address for `path` ("/feed.xml").
  std::string Url(std::string_view path) const;

  // CertificateFile is the PEM file of the server's certificate (HTTPS mode only).
  const std::filesystem::path& CertificateFile() const { return fCertificateFile; }

  // Handle answers every request for `path` (any method) with `handler`, replacing an
  // earlier handler of that path. Handlers run on the server's threads.
  void Handle(const std::string& path, THandler handler);

  // Serve answers `path` with a fixed status, body and header lines.
  void Serve(const std::string& path, int status, std::string body,
             std::string contentType = "text/plain", httplib::Headers headers = {});

  // Redirect answers `path` with `status` and the Location `location`.
  void Redirect(const std::string& path, int status, std::string location);

  // ServeProtected answers `path` with 200 and `body` only when the request carries the
  // user's credentials in `scheme`; otherwise with 401 and a challenge for that scheme.
  // The Digest check computes the expected response (MD5, qop "auth") itself.
  void ServeProtected(const std::string& path, TAuthScheme scheme, std::string user,
                      std::string password, std::string body);

  // Requests is every request received so far, in order; RequestsFor only those of a path.
  std::vector<TRecordedRequest> Requests() const;
  std::vector<TRecordedRequest> RequestsFor(const std::string& path) const;

private:
  void Dispatch(const httplib::Request& request, httplib::Response& response);

  TMode fMode;
  std::unique_ptr<TempDir> fCertificateDir;
  std::filesystem::path fCertificateFile;
  std::unique_ptr<httplib::Server> fServer;
  int fPort = 0;
  std::thread fThread;

  mutable std::mutex fMutex; // guards the routes and the recorded requests
  std::map<std::string, THandler> fRoutes;
  std::vector<TRecordedRequest> fRequests;
};

} // namespace qs::test
