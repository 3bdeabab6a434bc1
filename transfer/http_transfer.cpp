// transfer/http_transfer.cpp: GET and PUT with the program's conventions on a THttpClient:
// set-up, routing and decoding of the body, judging the answer, the protocol log.
#include "transfer/http_transfer.h"

#include "foundation/base/format.h"
#include "foundation/text/text_util.h"
#include "transfer/gzip_sink.h"
#include "transfer/url_tools.h"

#include <openssl/evp.h>

#include <charconv>
#include <optional>

namespace qs {
namespace {

constexpr size_t kMaxErrorBody = 64 * 1024;
constexpr std::int64_t kMaxExpected = 16 * 1024 * 1024;
constexpr int kMaxRedirects = 10;

enum class TMethod { Get, Put };

// TBoundedSink keeps the first bytes of a body and drops the rest.
class TBoundedSink : public IByteSink {
public:
  explicit TBoundedSink(size_t limit) : fLimit(limit) {}
  void Write(std::string_view bytes) override {
    fData.append(bytes.substr(0, fLimit - std::min(fLimit, fData.size())));
  }
  std::string& Data() { return fData; }

private:
  size_t fLimit;
  std::string fData;
};

int StatusOf(std::string_view statusLine) {
  const size_t space = statusLine.find(' ');
  int status = 0;
  if (space != std::string_view::npos)
    std::from_chars(statusLine.data() + space + 1, statusLine.data() + statusLine.size(), status);
  return status;
}

bool IsSuccess(int status) {
  return status >= 200 && status < 300;
}

bool IsGzipEncoding(std::string_view encoding) {
  encoding = Trim(encoding);
  return (encoding.size() == 4 && StartsWithNoCase(encoding, "gzip")) ||
         (encoding.size() == 6 && StartsWithNoCase(encoding, "x-gzip"));
}

// TAppendSink appends a body to a string the caller owns.
class TAppendSink : public IByteSink {
public:
  explicit TAppendSink(std::string& data) : fData(data) {}
  void Write(std::string_view bytes) override { fData.append(bytes); }
  void Expect(std::size_t size) override { fData.reserve(fData.size() + size); }

private:
  std::string& fData;
};

// TResponseSink takes the body of the final answer: a 2xx body goes (decoded when the
// server gzipped it and gzip was offered) to the caller's sink, any other body to a
// bounded buffer for the log. It counts the raw bytes.
class TResponseSink : public IByteSink {
public:
  TResponseSink(const THttpClient& client, IByteSink* target, bool gzipOffered,
                std::int64_t maxDecoded)
      : fClient(client), fTarget(target), fGzipOffered(gzipOffered), fMaxDecoded(maxDecoded) {}

  void Write(std::string_view bytes) override {
    fRaw += static_cast<std::int64_t>(bytes.size());
    Choose();
    if (fGzip && !fSuccess) {
      // An error page that does not decode is logged as far as it decoded.
      try {
        if (!fGzipBroken)
          fGzip->Write(bytes);
      } catch (const ENetError&) {
        fGzipBroken = true;
      }
      return;
    }
    if (fGzip)
      fGzip->Write(bytes);
    else if (fSuccess && fTarget != nullptr)
      fTarget->Write(bytes);
    else if (!fSuccess)
      fErrorBody.Write(bytes);
  }

  // Finish ends a gzip body; a broken one throws "Not a gzip" (for a 2xx answer only).
  void Finish() {
    Choose();
    if (fGzip && fSuccess)
      fGzip->Finish();
  }

  std::int64_t Raw() const { return fRaw; }
  std::string TakeErrorBody() { return std::move(fErrorBody.Data()); }

private:
  void Choose() {
    if (fChosen)
      return;
    fChosen = true;
    const THttpResponse& response = fClient.LastResponse();
    fSuccess = IsSuccess(StatusOf(response.StatusLine));
    const bool gzip = fGzipOffered && IsGzipEncoding(response.Header("Content-Encoding"));
    if (!gzip) {
      // The announced length is only a hint: room for at most 16 MB is made ahead.
      std::int64_t length = 0;
      const std::string announced = response.Header("Content-Length");
      std::from_chars(announced.data(), announced.data() + announced.size(), length);
      if (fSuccess && fTarget != nullptr && length > 0)
        fTarget->Expect(static_cast<std::size_t>(std::min<std::int64_t>(length, kMaxExpected)));
      return;
    }
    if (fSuccess && fTarget != nullptr)
      fGzip.emplace(*fTarget, fMaxDecoded);
    else if (!fSuccess)
      fGzip.emplace(fErrorBody, fMaxDecoded);
  }

  const THttpClient& fClient;
  IByteSink* fTarget;
  bool fGzipOffered;
  std::int64_t fMaxDecoded;
  bool fChosen = false;
  bool fSuccess = false;
  bool fGzipBroken = false;
  std::int64_t fRaw = 0;
  std::optional<TGzipSink> fGzip;
  TBoundedSink fErrorBody{kMaxErrorBody};
};

std::string Base64(std::string_view text) {
  std::string encoded(4 * ((text.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  encoded.resize(static_cast<size_t>(length));
  return encoded;
}

std::string WithoutLineBreaks(std::string_view text) {
  std::string clean(text);
  std::erase_if(clean, [](char c) { return c == '\r' || c == '\n'; });
  return clean;
}

// HideCredentials keeps the scheme of Authorization and Proxy-Authorization lines and
// hides their value, so that a log shown or saved holds no password.
std::string HideCredentials(std::string_view headers) {
  std::string result;
  while (!headers.empty()) {
    const size_t end = headers.find('\n');
    std::string_view line = headers.substr(0, end);
    headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 1);
    const bool breakAfter = end != std::string_view::npos;
    if (StartsWithNoCase(line, "Authorization:") ||
        StartsWithNoCase(line, "Proxy-Authorization:")) {
      const size_t colon = line.find(':');
      const std::string_view value = Trim(line.substr(colon + 1));
      const std::string_view scheme = value.substr(0, value.find(' '));
      result.append(line.substr(0, colon + 1)).append(" ").append(scheme).append(" (hidden)");
      if (line.ends_with('\r'))
        result += '\r';
    } else {
      result.append(line);
    }
    if (breakAfter)
      result += '\n';
  }
  return result;
}

std::string WithLineEnd(std::string text) {
  if (!text.ends_with("\r\n"))
    text += "\r\n";
  return text;
}

void Prepare(THttpClient& client, const TConfiguration& settings, const THttpRequest& request,
             TMethod method) {
  THttpSettings& http = client.Settings();
  std::vector<std::string> trusted = std::move(http.TrustedCaFiles);
  http = THttpSettings();
  http.TrustedCaFiles = std::move(trusted);
  ConfigureHttpClient(client, request.Url, request.AllowGzip, settings);
  http.FollowRedirects = request.FollowRedirects;
  http.MaxRedirects = kMaxRedirects;
  http.MaxBodySize = request.MaxBodySize;
  if (!request.User.empty() && !request.Password.empty()) {
    http.User = request.User;
    http.Password = request.Password;
    if (request.PreemptiveBasic)
      http.CustomHeaders.push_back("Authorization: Basic " +
                                   Base64(request.User + ":" + request.Password));
  }
  if (method == TMethod::Get)
    for (std::string& line : ConditionalHeaders(request.Validators))
      http.CustomHeaders.push_back(std::move(line));
  for (const std::string& line : request.ExtraHeaders)
    http.CustomHeaders.push_back(WithoutLineBreaks(line));
}

// TClientHooks attaches the request's handlers to the client and detaches them on leaving,
// so that no handler outlives the state it refers to.
class TClientHooks {
public:
  explicit TClientHooks(THttpClient& client) : fClient(client) {}
  ~TClientHooks() {
    fClient.Events() = {};
    fClient.SetOnRedirect(nullptr);
  }
  TClientHooks(const TClientHooks&) = delete;
  TClientHooks& operator=(const TClientHooks&) = delete;

private:
  THttpClient& fClient;
};

THttpResult Run(THttpClient& client, const TConfiguration& settings, const THttpRequest& request,
                TMethod method, IByteSink* sink, IByteSource* body, const THttpEvents& events) {
  Prepare(client, settings, request, method);
  const std::optional<TProxyRoute> proxy = ProxyRouteFor(settings.HttpProxy(), request.Url, 80);
  THttpResult result;
  result.FinalUrl = request.Url;
  TResponseSink response(client, sink, client.Settings().AcceptEncoding == "gzip",
                         request.MaxDecodedSize);

  TClientHooks hooks(client);
  client.SetOnRedirect([&](int status, const std::string& location) {
    result.MovedPermanently = status == 301 || status == 308;
    result.FinalUrl = location;
    if (events.OnRedirect)
      events.OnRedirect(status, location);
  });
  // The trickle check starts with the body: a server may think long before it answers.
  std::optional<TSlowTransferGuard> slow;
  client.Events().OnBegin = [&](std::int64_t announced) {
    slow.emplace(client.Settings().ReadTimeoutSeconds);
    const THttpResponse& answer = client.LastResponse();
    if (method == TMethod::Get && IsSuccess(StatusOf(answer.StatusLine)) && events.OnFileName)
      if (const std::string disposition = answer.Header("Content-Disposition");
          !disposition.empty())
        if (const std::string name = FileNameFromContentDisposition(disposition); !name.empty())
          events.OnFileName(name);
    if (events.OnBegin)
      events.OnBegin(announced);
  };
  client.Events().OnProgress = [&](std::int64_t done) {
    if (slow)
      slow->Check(done);
    if (events.OnProgress)
      events.OnProgress(done);
  };

  bool failed = false;
  try {
    result.Response = method == TMethod::Get ? client.Get(request.Url, response)
                                             : client.Put(request.Url, *body, &response);
    response.Finish();
  } catch (const ENetError& error) {
    failed = true;
    result.NetError = error.Kind();
    result.ErrorText = error.Message();
  } catch (const std::exception& error) {
    failed = true;
    result.ErrorText = error.what();
  }
  // The client's last answer belongs to this request unless it failed before asking.
  if (failed && client.LastResponse().FinalUrl == result.FinalUrl)
    result.Response = client.LastResponse();
  result.RawBytes = response.Raw();
  result.ErrorBody = response.TakeErrorBody();
  const THttpResponse& answer = result.Response;
  result.Log = (method == TMethod::Get ? "GET \"" : "PUT \"") + request.Url + "\"\r\n" +
               WithLineEnd(HideCredentials(answer.RawRequestHeaders)) +
               WithLineEnd(answer.StatusLine) + WithLineEnd(answer.RawHeaders);

  const int status = failed ? StatusOf(answer.StatusLine) : answer.StatusCode;
  const std::int64_t announced = answer.ContentLength();
  if (status == 407 && proxy && !proxy->Login) {
    result.Outcome = THttpOutcome::Failed;
    result.ErrorText = result.ErrorDetail = "Proxy login required";
    result.NetError.reset();
    return result;
  }
  // A body cut short is judged on the bytes as they came, before any decoding.
  // (A stop, a time-out or a size limit has its own message.)
  const bool cut = !result.NetError || result.NetError == TNetErrorKind::Protocol;
  if (method == TMethod::Get && IsSuccess(status) && announced > 0 && result.RawBytes < announced &&
      cut) {
    result.Outcome = THttpOutcome::Failed;
    result.ErrorText = "Partial download. Try again.";
    result.ErrorDetail =
        Format("Content-Length: %lld; Downloaded-Length: %lld", static_cast<long long>(announced),
               static_cast<long long>(result.RawBytes));
    return result;
  }
  if (failed) {
    result.Outcome = THttpOutcome::Failed;
    result.ErrorDetail = result.ErrorText;
    return result;
  }
  if (IsSuccess(status)) {
    result.Outcome = THttpOutcome::Ok;
    result.Validators = {answer.Header("ETag"), answer.Header("Last-Modified")};
  } else if (status == 304) {
    result.Outcome = THttpOutcome::NotModified;
  } else if (status == 403 || status == 410) {
    result.Outcome = THttpOutcome::Gone;
    result.ErrorText = "Gone";
    result.ErrorDetail = result.ErrorBody;
  } else {
    result.Outcome = THttpOutcome::Failed;
    result.ErrorText = ReasonPhrase(answer.StatusLine);
    result.ErrorDetail = result.ErrorBody;
  }
  return result;
}

} // namespace

THttpResult HttpGet(THttpClient& client, const TConfiguration& settings,
                    const THttpRequest& request, IByteSink& sink, const THttpEvents& events) {
  return Run(client, settings, request, TMethod::Get, &sink, nullptr, events);
}

THttpResult HttpPut(THttpClient& client, const TConfiguration& settings,
                    const THttpRequest& request, IByteSource& body, const THttpEvents& events) {
  return Run(client, settings, request, TMethod::Put, nullptr, &body, events);
}

TFetchResult FetchUrl(THttpClient& client, const TConfiguration& settings,
                      const THttpRequest& request, const THttpEvents& events) {
  TFetchResult fetched;
  TAppendSink body(fetched.Body);
  static_cast<THttpResult&>(fetched) = HttpGet(client, settings, request, body, events);
  if (fetched.Outcome != THttpOutcome::Ok)
    fetched.Body.clear();
  return fetched;
}

} // namespace qs
