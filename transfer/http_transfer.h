// transfer/http_transfer.h: one GET or PUT with all of the program's conventions, the one
// place where requests are set up, bodies decoded and answers judged.
//
// The download and upload jobs and the feed update threads all go through here: the client
// is configured from the settings, validators become conditional headers, a gzip body is
// decoded in memory within its caps, the body of an error status is kept for the log
// instead of the caller's sink, a body shorter than its Content-Length is a failure, and
// the protocol log text is built whether the request succeeds or fails. Network failures
// do not throw: they come back as a failed result with the message and its kind.
//
//   THttpClient client;                          // one per thread
//   THttpRequest request;
//   request.Url = url;
//   request.Validators = stored;
//   request.ExtraHeaders = FeedDeltaHeaders(stored, *settings, 0);
//   TFetchResult fetched = FetchUrl(client, *settings, request);
//   if (fetched.Outcome == THttpOutcome::Ok) Parse(fetched.Body);
#pragma once

#include "foundation/net/byte_stream.h"
#include "foundation/net/http_client.h"
#include "foundation/net/net_error.h"
#include "settings/configuration.h"
#include "transfer/http_conventions.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qs {

// THttpRequest says what to ask for.
struct THttpRequest {
  std::string Url;
  // Validators make a GET conditional; without any, it asks caches for a fresh copy.
  TValidators Validators;
  std::vector<std::string> ExtraHeaders; // further header lines ("A-IM: feed")
  bool FollowRedirects = true;           // at most 10 hops
  bool AllowGzip = true;
  // User and Password answer a 401 (only when both are set, only at the request's origin).
  std::string User;
  std::string Password;
  bool PreemptiveBasic = false; // send Basic credentials with the first request (uploads)
  std::int64_t MaxBodySize = 64 * 1024 * 1024;     // raw bytes received
  std::int64_t MaxDecodedSize = 128 * 1024 * 1024; // bytes a gzip body may unpack to
};

// THttpEvents report a request as it runs; empty handlers are not called. They run on the
// requesting thread; one that throws fails the request.
struct THttpEvents {
  std::function<void(std::int64_t announced)> OnBegin; // the body starts (-1: size unknown)
  std::function<void(std::int64_t done)> OnProgress;   // raw bytes received or sent so far
  std::function<void(int status, const std::string& location)> OnRedirect;
  std::function<void(const std::string& fileName)> OnFileName; // Content-Disposition
};

enum class THttpOutcome {
  Ok,          // a 2xx answer: the body went to the sink
  NotModified, // 304: the validators still hold; nothing went to the sink
  Gone,        // 403 or 410: the resource is gone for good
  Failed,      // any other status, or a network failure
};

struct THttpResult {
  THttpOutcome Outcome = THttpOutcome::Failed;
  THttpResponse Response;        // the last answer (status 0 when none came)
  std::string FinalUrl;          // the address after redirects
  bool MovedPermanently = false; // the last redirect was a 301
  TValidators Validators;        // the answer's validators (Ok only; empty when absent)
  // Failed: the text for the user (the reason phrase, "Proxy login required", a network
  // message) and its detail (the error body, or the message); Gone: "Gone".
  std::string ErrorText;
  std::string ErrorDetail;
  std::optional<TNetErrorKind> NetError; // set when a network failure ended the request
  std::string ErrorBody;                 // an error status's body (for the log), at most 64 KiB
  std::string Log;                       // method, address, request and response headers
  std::int64_t RawBytes = 0;             // body bytes as received, before decoding
};

// HttpGet fetches `request.Url` into `sink` (the decoded body of a 2xx answer only).
THttpResult HttpGet(THttpClient& client, const TConfiguration& settings,
                    const THttpRequest& request, IByteSink& sink, const THttpEvents& events = {});

// HttpPut sends `body` to `request.Url`; validators and gzip play no part.
THttpResult HttpPut(THttpClient& client, const TConfiguration& settings,
                    const THttpRequest& request, IByteSource& body, const THttpEvents& events = {});

// TFetchResult is a GET whose body was kept in memory.
struct TFetchResult : THttpResult {
  std::string Body;
};

// FetchUrl fetches an address into memory: the synchronous entry of the feed update.
TFetchResult FetchUrl(THttpClient& client, const TConfiguration& settings,
                      const THttpRequest& request, const THttpEvents& events = {});

} // namespace qs
