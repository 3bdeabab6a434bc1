// foundation/net/http_client.cpp: HTTP requests on a libcurl session, with the client's own
// redirect loop (hop limit, allowed schemes, credentials kept to their origin).
#include "foundation/net/http_client.h"

#include "foundation/base/format.h"
#include "foundation/net/curl_session.h"
#include "foundation/net/net_error.h"
#include "foundation/net/net_url.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>

namespace qs {
namespace {

// Compares lengths as well as bytes, so "Locat" never equals "Location"; each byte goes through
// unsigned char first because std::tolower is undefined for negative values other than EOF.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Strips only space, tab, CR and LF from both ends; a line of nothing but these becomes empty.
std::string_view Trim(std::string_view text) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
  };
  while (!text.empty() && space(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && space(text.back()))
    text.remove_suffix(1);
  return text;
}

// HeaderName is the name of a "Name: value" line, or an empty text for a line without one.
std::string_view HeaderName(std::string_view line) {
  const size_t colon = line.find(':');
  return colon == std::string_view::npos ? std::string_view() : Trim(line.substr(0, colon));
}

// 300, 304 and 305 are left out, so such a response is returned as it is even when it carries a
// Location.
bool IsRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool IsAllowedRedirectScheme(const std::string& scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ftp";
}

// StatusOf reads the code of a status line ("HTTP/1.1 302 Found"), or 0.
int StatusOf(std::string_view statusLine) {
  // For "HTTP/1.1 302 Found" the first space is at 8 and from_chars reads "302", stopping at the
  // next space; when no digits follow, from_chars leaves status at 0.
  const size_t space = statusLine.find(' ');
  if (space == std::string_view::npos)
    return 0;
  int status = 0;
  const char* begin = statusLine.data() + space + 1;
  std::from_chars(begin, statusLine.data() + statusLine.size(), status);
  return status;
}

} // namespace

// TRequest is one call of Get, Put or Post as it goes from hop to hop.
struct THttpClient::TRequest {
  TMethod Method;
  std::string Url;
  // Null only for a Put made without a response sink.
  IByteSink* Sink = nullptr;
  // Set only for Put; Run drops it when a redirect turns the request into a GET, and rewinds it
  // before every later hop.
  IByteSource* Upload = nullptr; // Put
  // A view of the caller's Post argument, which lives for the whole Run call.
  std::string_view PostBody;     // Post
  std::string ContentType;       // Post
};

// Walks RawHeaders one LF-ended line at a time; the CR that ends each stored line is removed by
// Trim, and the first line whose name matches wins.
std::string THttpResponse::Header(std::string_view name) const {
  std::string_view rest = RawHeaders;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    // With no LF left, the last line is taken whole and the loop ends after it.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (EqualNoCase(HeaderName(line), name))
      return std::string(Trim(line.substr(line.find(':') + 1)));
  }
  return {};
}

std::int64_t THttpResponse::ContentLength() const {
  const std::string text = Header("Content-Length");
  std::int64_t length = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  // "1024" gives 1024; "", "12abc" (end stops short) and "-3" (parses but is negative) all give
  // -1.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || length < 0)
    return -1;
  return length;
}

// The session callbacks capture this, and copying is deleted, so they always reach this client;
// fHeaderList frees its list with curl_slist_free_all.
THttpClient::THttpClient()
    : fSession(std::make_unique<TCurlSession>()), fHeaderList(nullptr, curl_slist_free_all) {
  fSession->OnHeaderLine = [this](std::string_view line) {
    OnHeaderLine(line);
  };
  fSession->OnRequestHeaders = [this](std::string_view headers) {
    // Trimming drops the CR LF pair that ends the request header block.
    fResponse.RawRequestHeaders = std::string(Trim(headers));
  };
}

THttpClient::~THttpClient() = default;

void THttpClient::Stop() {
  // Run calls ClearStop before each request, so a Stop made between requests is forgotten.
  fSession->RequestStop();
}

THttpResponse THttpClient::Get(const std::string& url, IByteSink& sink) {
  TRequest request{TMethod::Get, url, &sink};
  return Run(request);
}

THttpResponse THttpClient::Put(const std::string& url, IByteSource& body, IByteSink* responseSink) {
  TRequest request{TMethod::Put, url, responseSink, &body};
  return Run(request);
}

THttpResponse THttpClient::Post(const std::string& url, std::string_view body,
                                const std::string& contentType, IByteSink& sink) {
  TRequest request{TMethod::Post, url, &sink, nullptr, body, contentType};
  return Run(request);
}

bool THttpClient::WillFollow(int status, bool hasLocation) const {
  // Used both when the headers end (to discard the body) and after the transfer (to decide to
  // follow), so both decisions agree.
  return fSettings.FollowRedirects && hasLocation && IsRedirectStatus(status);
}

THttpResponse THttpClient::Run(TRequest& request) {
  fSession->ClearStop();
  // The first address fixes the origin for every hop; credentials go only to hops with the same
  // scheme, host and port. Only http and https may start a request, while ftp is accepted as a
  // redirect target.
  const TUrlOrigin origin = OriginOf(request.Url);
  if (origin.Scheme != "http" && origin.Scheme != "https")
    throw ENetError(TNetErrorKind::Protocol, "Unknown Protocol");

  // hop is the number of redirects followed so far; hop 0 is the first request.
  for (int hop = 0;; ++hop) {
    // A copy, because request.Url is replaced at the end of the loop.
    const std::string url = request.Url;
    // Each hop resets and reconfigures the session, with credentials only when the hop stays on
    // the first origin.
    ConfigureHop(request, OriginOf(url) == origin);
    // Cleared before Perform because the header callbacks fill fResponse during the transfer.
    fResponse = {};
    fResponse.FinalUrl = url;
    fResponse.RedirectCount = hop;
    const TTransferSpec spec{request.Sink, request.Upload, &fEvents, fSettings.MaxBodySize};
    fSession->Perform(url, spec);

    long status = 0;
    // The status comes from libcurl, not from the stored status line.
    curl_easy_getinfo(fSession->Handle(), CURLINFO_RESPONSE_CODE, &status);
    fResponse.StatusCode = static_cast<int>(status);
    const std::string location = fResponse.Header("Location");
    // Any response that is not followed, 4xx and 5xx included, finishes its body and is the
    // result.
    if (!WillFollow(fResponse.StatusCode, !location.empty())) {
      fSession->FinishBody();
      return fResponse;
    }

    // With MaxRedirects 10, hops 0 to 9 may each follow a redirect and the eleventh redirect
    // throws; with 0 the first one throws. LastResponse then holds the redirect response itself.
    if (hop >= fSettings.MaxRedirects)
      throw ENetError(TNetErrorKind::Redirect,
                      Format("Too many redirects (more than %d)", fSettings.MaxRedirects));
    const std::string next = ResolveReference(url, location);
    if (!IsAllowedRedirectScheme(OriginOf(next).Scheme))
      throw ENetError(TNetErrorKind::Redirect,
                      Format("Redirect to an address that is not allowed: %s", next.c_str()));
    // The handler gets the absolute address before the method is changed.
    if (fOnRedirect)
      fOnRedirect(fResponse.StatusCode, next);
    // A 303 asks for a GET of the new address; after a 301 or 302 a POST becomes a GET as
    // browsers do; 307 and 308 repeat the request as it was.
    if (request.Method != TMethod::Get &&
        (fResponse.StatusCode == 303 ||
         (request.Method == TMethod::Post &&
          (fResponse.StatusCode == 301 || fResponse.StatusCode == 302)))) {
      // A 303 turns a PUT into a GET as well; 307 and 308 keep the method and the body.
      request.Method = TMethod::Get;
      request.Upload = nullptr;
      request.PostBody = {};
    }
    // The upload source is rewound so the next hop sends the body from its start again.
    if (request.Upload != nullptr)
      request.Upload->Rewind();
    request.Url = next;
  }
}

void THttpClient::ConfigureHop(const TRequest& request, bool sendCredentials) {
  fSession->Reset({fSettings.ConnectTimeoutSeconds, fSettings.ReadTimeoutSeconds,
                   fSettings.TrustedCaFiles, fSettings.Connections});
  CURL* handle = fSession->Handle();
  // libcurl's own redirect following stays off so that Run sees, checks and reports every hop.
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  if (!fSettings.UserAgent.empty())
    curl_easy_setopt(handle, CURLOPT_USERAGENT, fSettings.UserAgent.c_str());

  if (!fSettings.ProxyHost.empty()) {
    curl_easy_setopt(handle, CURLOPT_PROXY, fSettings.ProxyHost.c_str());
    // A ProxyPort of 0 means port 80.
    curl_easy_setopt(handle, CURLOPT_PROXYPORT,
                     static_cast<long>(fSettings.ProxyPort != 0 ? fSettings.ProxyPort : 80));
    curl_easy_setopt(handle, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    if (!fSettings.ProxyUser.empty()) {
      curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, fSettings.ProxyUser.c_str());
      curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, fSettings.ProxyPassword.c_str());
      curl_easy_setopt(handle, CURLOPT_PROXYAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
    }
  }
  // User and password are set only on hops to the first origin.
  if (sendCredentials && !fSettings.User.empty()) {
    curl_easy_setopt(handle, CURLOPT_USERNAME, fSettings.User.c_str());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, fSettings.Password.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
  }

  std::vector<std::string> lines;
  if (!fSettings.AcceptEncoding.empty())
    lines.push_back("Accept-Encoding: " + fSettings.AcceptEncoding);
  // Every custom line goes to the first origin; on other origins only lines named Authorization
  // (in any case) are dropped.
  for (const std::string& line : fSettings.CustomHeaders)
    if (sendCredentials || !EqualNoCase(HeaderName(line), "Authorization"))
      lines.push_back(line);
  // Only a request that is still a POST carries Content-Type; one turned into a GET does not.
  if (request.Method == TMethod::Post)
    lines.push_back("Content-Type: " + request.ContentType);
  lines.emplace_back("Expect:"); // no 100-continue round trip before a body
  curl_slist* list = nullptr;
  for (const std::string& line : lines) {
    // curl_slist_append returns null on failure and leaves the list as it was, so the list built
    // so far is freed before throwing.
    curl_slist* longer = curl_slist_append(list, line.c_str());
    if (longer == nullptr) {
      curl_slist_free_all(list);
      throw std::bad_alloc();
    }
    list = longer;
  }
  // fHeaderList keeps this hop's list alive while the handle uses it, freeing the previous hop's
  // list.
  fHeaderList.reset(list);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, list);

  switch (request.Method) {
  case TMethod::Get:
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    break;
  case TMethod::Post:
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    // An empty body still needs a valid pointer, or libcurl would read the body instead.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS,
                     request.PostBody.empty() ? "" : request.PostBody.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.PostBody.size()));
    break;
  case TMethod::Put:
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE,
                     static_cast<curl_off_t>(request.Upload->Size()));
    break;
  }
}

void THttpClient::OnHeaderLine(std::string_view line) {
  line = Trim(line);
  // Each status line starts a new response, so after an interim 1xx or an authentication challenge
  // only the last response's headers remain.
  if (line.starts_with("HTTP/")) {
    // A new response begins (after an interim 1xx or an authentication challenge).
    fResponse.StatusLine = std::string(line);
    fResponse.RawHeaders.clear();
    return;
  }
  if (line.empty()) {
    // The empty line ends the headers; CURLINFO is not read yet, so the status is taken from the
    // stored status line.
    if (WillFollow(StatusOf(fResponse.StatusLine), !fResponse.Header("Location").empty()))
      fSession->DiscardBody();
    return;
  }
  // Stored lines end with CR LF; the status line is kept apart from them.
  fResponse.RawHeaders.append(line).append("\r\n");
}

} // namespace qs
