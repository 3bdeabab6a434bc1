// feeds/http_site.cpp: the page fetcher's update thread.
#include "feeds/http_site.h"

#include "foundation/base/format.h"
#include "foundation/net/http_client.h"
#include "foundation/text/html_text.h"
#include "foundation/text/text_util.h"
#include "model/node_update_thread.h"
#include "settings/current_settings.h"
#include "transfer/http_transfer.h"
#include "transfer/url_tools.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qs {
namespace {

constexpr std::string_view kFileScheme = "file://";

class THTTPSiteThread : public TNodeUpdateThread {
public:
  explicit THTTPSiteThread(THTTPSite& site) : TNodeUpdateThread(site), fSite(site) {}
  ~THTTPSiteThread() override {
    // The client dies before the base would join the thread: the thread must be past it.
    fHttp.Stop();
    EndThread();
  }

protected:
  void Execute() override;
  void Interrupt() override {
    fSite.SetStatusText("Stopping");
    fSite.NotifyRepaint();
    fHttp.Stop();
  }

private:
  // Status shows a text with the credentials hidden.
  void Status(const std::string& text, const std::string& detail = {}) {
    fSite.SetStatusText(HideCredentials(text, fSite.Password),
                        HideCredentials(detail, fSite.Password));
    fSite.NotifyRepaint();
  }
  // Fail ends the update: "Stopped" after a stop, otherwise the error state with text.
  void Fail(const std::string& text, const std::string& detail = {}) {
    if (StopRequested()) {
      Status("Stopped");
      return;
    }
    Status(text, detail);
    fSite.SetUpdateError();
  }
  void ReadFile(const std::string& url);
  void Download(const std::string& url);
  void Take(std::string page, const std::string& url);

  THTTPSite& fSite;
  THttpClient fHttp;
};

void THTTPSiteThread::Execute() {
  fSite.NotModified = false;
  const std::string url(Trim(fSite.Url));
  try {
    if (url.starts_with(kFileScheme)) {
      ReadFile(url);
    } else if (UrlSchemeOf(url) == TUrlScheme::Http) {
      Download(url);
    } else {
      Fail("Unknown Protocol", "Unknown Protocol");
    }
  } catch (const std::exception& error) {
    Fail(error.what());
  }
  fSite.SetProgress(-1);
  fSite.NotifyRepaint();
}

void THTTPSiteThread::ReadFile(const std::string& url) {
  const std::string path = url.substr(kFileScheme.size());
  std::ifstream in(path, std::ios::binary);
  std::error_code error;
  if (!in || std::filesystem::is_directory(path, error)) {
    Fail("File not found", Format("Cannot open file \"%s\".", path.c_str()));
    return;
  }
  std::ostringstream body;
  body << in.rdbuf();
  fSite.LastModified.clear();
  fSite.ETag.clear();
  Take(body.str(), url);
}

void THTTPSiteThread::Download(const std::string& url) {
  const std::shared_ptr<const TConfiguration> settings = CurrentSettings();
  THttpRequest request;
  request.Url = url;
  // Without a stored copy a "not modified" would leave nothing to show: ask for the page.
  if (!fSite.Page.empty()) {
    request.Validators = {fSite.ETag, fSite.LastModified};
  }
  if (fSite.Logon) {
    request.User = fSite.User;
    request.Password = fSite.Password;
  }
  Status("Loading page");
  std::int64_t announced = -1;
  THttpEvents events;
  events.OnBegin = [&](std::int64_t size) {
    announced = size;
  };
  events.OnProgress = [&](std::int64_t done) {
    if (announced > 0) {
      fSite.SetProgress(static_cast<int>(std::lround(done * 100.0 / announced)));
    }
    Status(SizeStatusText(done));
  };
  TFetchResult fetched = FetchUrl(fHttp, *settings, request, events);
  fSite.AppendLog(HideCredentials(fetched.Log, fSite.Password));
  if (fetched.NetError == TNetErrorKind::Stopped || StopRequested()) {
    Fail("Stopped");
    return;
  }
  switch (fetched.Outcome) {
  case THttpOutcome::NotModified:
    fSite.NotModified = true;
    fSite.SetProgress(100);
    Status("Not modified");
    return;
  case THttpOutcome::Gone:
    Fail(ReasonPhrase(fetched.Response.StatusLine), fetched.ErrorBody);
    return;
  case THttpOutcome::Failed:
    Fail(fetched.ErrorText, fetched.ErrorDetail);
    return;
  case THttpOutcome::Ok:
    break;
  }
  fSite.LastModified = fetched.Validators.LastModified;
  fSite.ETag = fetched.Validators.ETag;
  Take(std::move(fetched.Body), fetched.FinalUrl.empty() ? url : fetched.FinalUrl);
}

void THTTPSiteThread::Take(std::string page, const std::string& url) {
  fSite.Page = fSite.InsertBaseTag ? WithBaseTag(page, url) : std::move(page);
  fSite.SetProgress(100);
  Status("OK");
  fSite.Notify(msg::kNewsArrived);
}

} // namespace

std::unique_ptr<INodeUpdateThread> THTTPSite::CreateUpdateThread() {
  return std::make_unique<THTTPSiteThread>(*this);
}

std::string HideCredentials(std::string_view text, std::string_view password) {
  std::string result(text);
  // "scheme://user:password@host": the part between the colon and the at sign goes.
  for (size_t at = result.find("://"); at != std::string::npos; at = result.find("://", at + 3)) {
    const size_t start = at + 3;
    const size_t end = result.find_first_of("/?# \t\r\n\"'<>", start);
    const size_t authority = (end == std::string::npos ? result.size() : end) - start;
    const size_t sign = result.rfind('@', start + authority);
    if (sign == std::string::npos || sign < start) {
      continue;
    }
    const size_t colon = result.find(':', start);
    if (colon != std::string::npos && colon < sign) {
      result.replace(colon + 1, sign - colon - 1, "***");
    }
  }
  if (!password.empty()) {
    for (size_t at = result.find(password); at != std::string::npos;
         at = result.find(password, at + 3)) {
      result.replace(at, password.size(), "***");
    }
  }
  return result;
}

std::string WithBaseTag(std::string_view page, std::string_view url) {
  if (FindNoCase(page, "<base ") != std::string_view::npos ||
      FindNoCase(page, "<html") == std::string_view::npos) {
    return std::string(page);
  }
  const std::string tag = "<base href=\"" + EscapeMarkup(url) + "\">";
  std::string result(page);
  size_t head = FindNoCase(page, "<head>");
  if (head == std::string_view::npos) {
    head = FindNoCase(page, "<head ");
  }
  if (head != std::string_view::npos) {
    const size_t close = page.find('>', head);
    if (close != std::string_view::npos) {
      return result.insert(close + 1, tag);
    }
  }
  if (const size_t body = FindNoCase(page, "<body"); body != std::string_view::npos) {
    return result.insert(body, "<head>" + tag + "</head>");
  }
  return result;
}

} // namespace qs
