// transfer/universal_job.cpp: per-item state, credentials kept to their origin, reports of
// HTTP outcomes and the FTP session set-up shared by the download and upload jobs.
#include "transfer/universal_job.h"

#include "foundation/base/exception.h"
#include "foundation/net/ftp_client.h"
#include "foundation/net/http_client.h"
#include "foundation/net/net_error.h"
#include "foundation/text/url_coding.h"
#include "settings/current_settings.h"
#include "transfer/http_conventions.h"

#include <charconv>

namespace qs {
namespace {

// Parses the whole text as a decimal port and gives `fallback` when it is empty, has trailing
// characters or lies outside 1..65535; with a fallback of 21, "8021" gives 8021, while "21x" and
// "0" give 21.
int PortOr(const std::string& text, int fallback) {
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || port < 1 ||
      port > 65535)
    return fallback;
  return port;
}

} // namespace

TUniversalJob::TUniversalJob()
    : fHttp(std::make_unique<THttpClient>()), fFtp(std::make_unique<TFtpClient>()) {}

TUniversalJob::~TUniversalJob() = default;

// Resets the per-item state before each item and takes the settings once, so the whole item reads
// one configuration even if the current settings change meanwhile.
TUrlScheme TUniversalJob::BeginItem(const std::string& url) {
  fAborted = false;
  fAnnounced = -1;
  fSlowGuard.reset();
  fItemSettings = Settings ? Settings : CurrentSettings();
  FinalUrl = url;
  MovedPermanently = false;
  NotModified = false;
  Gone = false;
  SuggestedFileName.clear();
  TUrlScheme scheme = UrlSchemeOf(url);
  // A file address without AllowLocalFiles is turned into Unknown, so it fails with the same
  // "Unknown Protocol" error as an unknown scheme.
  if (scheme == TUrlScheme::File && !AllowLocalFiles)
    scheme = TUrlScheme::Unknown;
  fScheme = scheme;
  if (scheme == TUrlScheme::Unknown)
    Fail("Unknown Protocol", url);
  return scheme;
}

// The flag is set first: the HTTP or FTP client is stopped directly, and any other scheme is
// stopped only when its code next calls ThrowIfAborted.
void TUniversalJob::AbortTransfer() {
  fAborted = true;
  switch (fScheme.load()) {
  case TUrlScheme::Http:
    fHttp->Stop();
    break;
  case TUrlScheme::Ftp:
    fFtp->Abort();
    break;
  default:
    break;
  }
}

void TUniversalJob::ThrowIfAborted() const {
  if (fAborted || Closed())
    throw ENetError(TNetErrorKind::Stopped, "The transfer was stopped");
}

// Reports the error and then throws, so a call to Fail never returns to its caller.
void TUniversalJob::Fail(const std::string& text, const std::string& detail) {
  Error(text, detail);
  throw Exception(text);
}

// A Stopped network error is shown as the status "Stopped" instead of an error and is thrown again
// as Stopped, so callers can tell a stop from a failure; any other error goes to Fail, with its
// message as both text and detail.
void TUniversalJob::FailWith(const std::exception& error) {
  const auto* net = dynamic_cast<const ENetError*>(&error);
  if (net != nullptr && net->Kind() == TNetErrorKind::Stopped) {
    Status("Stopped", "");
    throw ENetError(TNetErrorKind::Stopped, net->Message());
  }
  Fail(error.what(), error.what());
}

// Credentials are given only to addresses with the same origin as LoginUrl, so a redirect to
// another server never receives them.
bool TUniversalJob::CredentialsFor(const std::string& url) const {
  if (!UseLogin || LoginUrl.empty())
    return false;
  return SameOrigin(LoginUrl, url);
}

THttpRequest TUniversalJob::HttpRequestFor(const std::string& url) const {
  THttpRequest request;
  request.Url = url;
  request.FollowRedirects = FollowRedirects;
  request.MaxBodySize = MaxBodySize;
  request.MaxDecodedSize = MaxDecodedSize;
  if (CredentialsFor(url)) {
    request.User = UserName;
    request.Password = Password;
  }
  return request;
}

void TUniversalJob::SetSuggestedFileName(const std::string& name) {
  SuggestedFileName = name;
  if (!SuggestedFileName.empty() && OnFileName)
    OnFileName(*this);
}

// Checking for a stop first means a stop takes effect at the next progress call: the throw passes
// through the client and ends the request.
void TUniversalJob::ReportBytes(std::int64_t done, std::int64_t size) {
  ThrowIfAborted();
  Status(SizeStatusText(done), "");
  SetBytes(done, size);
}

THttpEvents TUniversalJob::HttpEvents() {
  THttpEvents events;
  events.OnBegin = [this](std::int64_t announced) {
    ThrowIfAborted();
    fAnnounced = announced;
    SetBytes(0, announced);
  };
  events.OnProgress = [this](std::int64_t done) {
    ReportBytes(done, fAnnounced);
  };
  // The file name taken from a redirect target can later be replaced by a Content-Disposition
  // name, which arrives through OnFileName when the body begins.
  events.OnRedirect = [this](int status, const std::string& location) {
    ThrowIfAborted();
    MovedPermanently = status == 301 || status == 308;
    FinalUrl = location;
    SetSuggestedFileName(FileNameFromUrl(location));
  };
  events.OnFileName = [this](const std::string& name) {
    SetSuggestedFileName(name);
  };
  return events;
}

// Ok stores the validators and NotModified only sets its flag; Gone is reported as an error
// without throwing, and Failed always throws.
void TUniversalJob::FinishHttp(const THttpResult& result) {
  FinalUrl = result.FinalUrl;
  MovedPermanently = result.MovedPermanently;
  Log(result.Log);
  if (!result.ErrorBody.empty())
    Log(result.ErrorBody);
  switch (result.Outcome) {
  case THttpOutcome::Ok:
    ETag = result.Validators.ETag;
    LastModified = result.Validators.LastModified;
    Status("OK", "");
    return;
  case THttpOutcome::NotModified:
    NotModified = true;
    Status("Not modified", "");
    return;
  case THttpOutcome::Gone:
    Gone = true;
    Error("Gone", result.ErrorDetail);
    return;
  case THttpOutcome::Failed:
    // A stop comes back as Failed with NetError Stopped; FailWith turns it into a "Stopped" status
    // and throws, so Fail is not reached.
    if (result.NetError == TNetErrorKind::Stopped)
      FailWith(ENetError(TNetErrorKind::Stopped, result.ErrorText));
    Fail(result.ErrorText, result.ErrorDetail);
  }
}

// Credentials written in the address come first, then the job's login when the origin matches;
// otherwise the session logs in anonymously.
std::string TUniversalJob::ConnectFtp(const std::string& url) {
  TUrlParts parts;
  SplitUrl(url, parts);
  TFtpClient& ftp = *fFtp;
  ConfigureFtpClient(ftp, url, ItemSettings());
  TFtpSettings& settings = ftp.Settings();
  settings.Host = parts.Host;
  settings.Port = PortOr(parts.Port, 21);
  settings.MaxBodySize = MaxBodySize;
  if (!parts.User.empty()) {
    settings.User = parts.User;
    settings.Password = parts.Password;
  } else if (CredentialsFor(url)) {
    settings.User = UserName;
    settings.Password = Password;
  } else {
    settings.User.clear(); // anonymous, with the placeholder address as password
    settings.Password.clear();
  }
  // The trickle guard starts when the data begins. A negative announcement keeps the earlier
  // fAnnounced, which is -1 from BeginItem.
  ftp.Events().OnBegin = [this, &ftp](std::int64_t announced) {
    ThrowIfAborted();
    fSlowGuard.emplace(ftp.Settings().ReadTimeoutSeconds);
    if (announced >= 0)
      fAnnounced = announced;
    SetBytes(0, fAnnounced);
  };
  ftp.Events().OnProgress = [this](std::int64_t done) {
    if (fSlowGuard)
      fSlowGuard->Check(done);
    ReportBytes(done, fAnnounced);
  };
  ftp.Events().OnEnd = nullptr;
  ftp.Connect();
  // The path is relative to the login folder; "%2F" at its start names the root.
  std::string path = PercentDecode(parts.Path.substr(0, parts.Path.find_first_of("?#")));
  if (path.starts_with('/'))
    path.erase(0, 1);
  return path;
}

// The session is disconnected on both paths, and in the catch block before FailWith, which always
// throws, so "OK" is set only after work returns.
void TUniversalJob::RunFtp(
    const std::string& url,
    const std::function<void(TFtpClient& ftp, const std::string& path)>& work) {
  FinalUrl = url;
  MovedPermanently = NotModified = Gone = false;
  ETag.clear();
  LastModified.clear();
  try {
    const std::string path = ConnectFtp(url);
    work(*fFtp, path);
  } catch (const std::exception& error) {
    fFtp->Disconnect();
    FailWith(error);
  }
  fFtp->Disconnect();
  Status("OK", "");
}

std::string TUniversalJob::LocalPath(const std::string& url) {
  return FileUrlToPath(url);
}

} // namespace qs
