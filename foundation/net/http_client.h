// foundation/net/http_client.h: the HTTP and HTTPS client used by update threads and jobs.
//
// One THttpClient belongs to one thread (an update thread, a job); it is never shared,
// except that Stop may be called from any thread. Settings stay in force from request to
// request until changed. Redirects are followed by the client itself so that every hop can
// be reported and checked: at most MaxRedirects hops, only to http, https and ftp, and the
// request's credentials (user and password, an Authorization header line) go only to the
// origin the request was made for. A response with an error status (4xx, 5xx) is a result
// with its body, not an exception; the caller decides. The body is passed on as it comes:
// the client never decodes a Content-Encoding.
//
//   THttpClient client;
//   client.Settings().UserAgent = "Quillstream/1.9";
//   TStringSink body;
//   THttpResponse response = client.Get("https://example.org/feed.xml", body);
//   if (response.StatusCode == 200) Parse(body.Data());
#pragma once

#include "foundation/net/byte_stream.h"
#include "foundation/net/transfer_events.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct curl_slist;

namespace qs {

class TConnectionPool;
class TCurlSession;

// THttpSettings are the request settings of a client.
struct THttpSettings {
  // Proxy: none when ProxyHost is empty; port 80 when ProxyPort is 0. The proxy user and
  // password answer a 407 with Basic or Digest.
  std::string ProxyHost;
  int ProxyPort = 0;
  std::string ProxyUser;
  std::string ProxyPassword;

  long ConnectTimeoutSeconds = 30;
  // ReadTimeoutSeconds: a request fails when no byte arrives for this long.
  long ReadTimeoutSeconds = 60;

  std::string UserAgent;
  // AcceptEncoding is sent as the Accept-Encoding header when not empty; the body comes
  // back as the server encoded it.
  std::string AcceptEncoding;

  // User and Password answer a 401 with Basic or Digest, for the request's origin only.
  std::string User;
  std::string Password;

  // CustomHeaders are whole header lines ("If-None-Match: \"x\""). An Authorization line
  // is sent only to the request's origin.
  std::vector<std::string> CustomHeaders;

  bool FollowRedirects = true;
  int MaxRedirects = 10;

  // MaxBodySize: a body that exceeds it (or announces more) fails the request.
  std::int64_t MaxBodySize = 64 * 1024 * 1024;

  // TrustedCaFiles: PEM certificate files trusted beside the system's CAs.
  std::vector<std::string> TrustedCaFiles;

  // Connections: the pool whose connections, DNS answers and TLS sessions the client shares
  // with the clients of other threads; null keeps them to the client. A client that trusts
  // extra CAs keeps them to itself all the same.
  std::shared_ptr<TConnectionPool> Connections;
};

// THttpResponse describes the final hop of a request.
struct THttpResponse {
  int StatusCode = 0;
  std::string StatusLine;        // "HTTP/1.1 404 Not Found"
  std::string RawRequestHeaders; // request line and header lines as sent, CR LF separated
  std::string RawHeaders;        // response header lines without the status line
  std::string FinalUrl;          // the address that gave this response
  int RedirectCount = 0;

  // Header returns the first value of the named header (case does not matter), trimmed, or
  // an empty text when the response has none.
  std::string Header(std::string_view name) const;

  // ContentLength is the announced Content-Length, or -1 when there is none.
  std::int64_t ContentLength() const;
};

class THttpClient {
public:
  THttpClient();
  ~THttpClient();
  THttpClient(const THttpClient&) = delete;
  THttpClient& operator=(const THttpClient&) = delete;

  THttpSettings& Settings() { return fSettings; }

  // Events report the body of the final hop (for Put: the bytes sent).
  TTransferEvents& Events() { return fEvents; }

  // OnRedirect is called for each redirect followed, with its status and the absolute
  // address it leads to.
  void SetOnRedirect(std::function<void(int status, const std::string& location)> handler) {
    fOnRedirect = std::move(handler);
  }

  // Get fetches `url` into `sink`.
  THttpResponse Get(const std::string& url, IByteSink& sink);

  // Put sends `body` to `url`; the response body (if any) goes to `responseSink`.
  THttpResponse Put(const std::string& url, IByteSource& body, IByteSink* responseSink = nullptr);

  // Post sends `body` with the given Content-Type; the response body goes to `sink`.
  THttpResponse Post(const std::string& url, std::string_view body, const std::string& contentType,
                     IByteSink& sink);

  // LastResponse is what the last request received, also when it failed (for logs).
  const THttpResponse& LastResponse() const { return fResponse; }

  // Stop makes the running request fail at once with an ENetError of kind Stopped. It is
  // the one member that may be called from another thread.
  void Stop();

private:
  enum class TMethod { Get, Post, Put };
  struct TRequest;

  THttpResponse Run(TRequest& request);
  void ConfigureHop(const TRequest& request, bool sendCredentials);
  void OnHeaderLine(std::string_view line);
  bool WillFollow(int status, bool hasLocation) const;

  THttpSettings fSettings;
  TTransferEvents fEvents;
  std::function<void(int, const std::string&)> fOnRedirect;
  THttpResponse fResponse;
  std::unique_ptr<TCurlSession> fSession;
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> fHeaderList;
};

} // namespace qs
