// feeds/rss_site_thread.cpp: the feed channel's update thread: conditional fetch, redirect
// documents, parse, retention, channel properties, merge, link resolution, favicon.
#include "feeds/rss_site_thread.h"

#include "feeds/feed_document.h"
#include "foundation/base/format.h"
#include "foundation/text/text_util.h"
#include "model/clock.h"
#include "model/model_options.h"
#include "model/model_roots.h"
#include "model/retention.h"
#include "settings/current_settings.h"
#include "transfer/http_transfer.h"
#include "transfer/url_tools.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <unordered_map>

namespace qs {
namespace {

constexpr std::string_view kFileScheme = "file://";
constexpr const char* kCrLf = "\r\n";

// EStopped ends an update that the user stopped.
class EStopped : public Exception {
public:
  EStopped() : Exception("Stopped") {}
};

// TBodyReached ends a link resolution's request once the answer's body begins: only the
// address at the end of the redirects is wanted.
struct TBodyReached {};

class TStopAtBody : public IByteSink {
public:
  void Write(std::string_view) override { throw TBodyReached(); }
};

constexpr const char* kEmptyDocument = "Empty document";
constexpr const char* kRedirectWithoutTarget = "Redirect document without a target address";

// IsBlank: the body holds nothing but white space.
bool IsBlank(std::string_view body) {
  return body.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

bool IsPermanentRedirect(int status) {
  return status == 301 || status == 308;
}

// TIconChecks remembers when any channel last asked for each icon file, so that the
// channels of one host share one request a day for their /favicon.ico instead of each
// asking for it (a thousand feeds of one site asked a thousand times in a round).
class TIconChecks {
public:
  // Claim takes the file's check for the caller (true) when nobody asked for it within a
  // day of now; otherwise false, with `checked` set to when somebody did.
  bool Claim(const std::string& file, TDateTime now, TDateTime& checked) {
    std::lock_guard guard(fLock);
    auto [entry, added] = fChecks.try_emplace(file, TCheck{now, false});
    if (!added && now - entry->second.When < 1.0 && now >= entry->second.When) {
      checked = entry->second.When;
      return false;
    }
    entry->second = {now, false};
    return true;
  }
  // Answered ends the claimed check; Release forgets one stopped before it had an answer.
  void Answered(const std::string& file) { End(file, false); }
  void Release(const std::string& file) { End(file, true); }
  // WaitForAnswer waits until the file's check has ended, at most `limit`, looking at
  // `stopped` in between.
  void WaitForAnswer(const std::string& file, const std::function<bool()>& stopped,
                     std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    std::unique_lock guard(fLock);
    while (std::chrono::steady_clock::now() < until && !stopped()) {
      const auto entry = fChecks.find(file);
      if (entry == fChecks.end() || entry->second.Answered) {
        return;
      }
      fEnded.wait_for(guard, std::chrono::milliseconds(100));
    }
  }

private:
  struct TCheck {
    TDateTime When;
    bool Answered;
  };

  void End(const std::string& file, bool forget) {
    {
      std::lock_guard guard(fLock);
      if (forget) {
        fChecks.erase(file);
      } else if (const auto entry = fChecks.find(file); entry != fChecks.end()) {
        entry->second.Answered = true;
      }
    }
    fEnded.notify_all();
  }

  std::mutex fLock;
  std::condition_variable fEnded;
  std::unordered_map<std::string, TCheck> fChecks;
};

TIconChecks& IconChecks() {
  static TIconChecks checks;
  return checks;
}

// TIconClaim ends a claimed icon check however the request ends: answered once Taken is
// set, forgotten (for the next channel to ask) when it was stopped or failed to start.
class TIconClaim {
public:
  explicit TIconClaim(const std::string& file) : fFile(file) {}
  ~TIconClaim() {
    if (Taken)
      IconChecks().Answered(fFile);
    else
      IconChecks().Release(fFile);
  }
  TIconClaim(const TIconClaim&) = delete;
  TIconClaim& operator=(const TIconClaim&) = delete;

  bool Taken = false;

private:
  const std::string& fFile;
};

} // namespace

// --- Helpers -------------------------------------------------------------------------------

int MergeNews(TNewsContainer& live, TNewsFeedSite& scratch, TNewsList* resolve) {
  const std::shared_ptr<const TModelOptions> options = ModelOptions();
  const TNewsCompare compare{options->NewsCompareTitle, options->NewsCompareURL,
                             options->NewsCompareAuthor, options->NewsCompareDesc};
  return live.Merge(scratch.News(), resolve, compare);
}

bool IsIconImage(const std::string& bytes) {
  const auto startsWith = [&](std::string_view magic) {
    return bytes.size() >= magic.size() && std::string_view(bytes).substr(0, magic.size()) == magic;
  };
  using namespace std::string_view_literals;
  return startsWith("\0\0\1\0"sv) || startsWith("\x89PNG\r\n\x1a\n"sv) || startsWith("GIF8"sv) ||
         startsWith("\xff\xd8\xff"sv) || startsWith("BM"sv);
}

std::string FaviconUrl(const TSite& site) {
  if (!site.Icon().IconUrl.empty()) {
    return site.Icon().IconUrl;
  }
  TUrlParts parts;
  if (!SplitUrl(site.Url, parts) || parts.Host.empty()) {
    return {};
  }
  const bool ipv6 = parts.Host.find(':') != std::string::npos;
  std::string url = parts.Scheme + "://" + (ipv6 ? "[" + parts.Host + "]" : parts.Host);
  if (!parts.Port.empty()) {
    url += ":" + parts.Port;
  }
  return url + "/favicon.ico";
}

// --- The thread ----------------------------------------------------------------------------

TRSSSiteThread::TRSSSiteThread(TNewsFeedSite& site) : TNodeUpdateThread(site), fSite(site) {}

TRSSSiteThread::~TRSSSiteThread() {
  // The client dies before the base would join the thread: the thread must be past its use.
  fHttp.Stop();
  EndThread();
}

void TRSSSiteThread::Interrupt() {
  fSite.SetStatusText("Stopping");
  fSite.NotifyRepaint();
  fHttp.Stop();
}

bool TRSSSiteThread::Failed(TNewsFeedSite& site) {
  if (StopRequested())
    site.SetStatusText("Stopped");
  else
    site.SetUpdateError();
  site.NotifyRepaint();
  return false;
}

void TRSSSiteThread::Checkpoint() {
  if (StopRequested()) {
    fSite.StopUpdate(false);
    throw EStopped();
  }
}

void TRSSSiteThread::Execute() {
  fSettings = CurrentSettings();
  // The credentials belong to the address the channel had when the update began: a redirect
  // document cannot carry them to another server.
  fLoginUrl = fSite.Url;
  TNewsFeedSite& site = fSite;
  fStoredBefore = PropertiesWithoutStamps(site);
  fSharedIconFile.clear();
  site.Skipped = false;
  site.NewCount = 0;
  int added = 0;
  bool normal = true;
  auto scratch = std::make_unique<TNewsFeedSite>();
  try {
    if (site.IsInBlackout(ModelNow())) {
      site.Skipped = true;
      site.SetStatusText("Skipped", "Skipped");
      site.NotifyRepaint();
    } else {
      normal = Update(*scratch, added);
    }
    if (normal) {
      site.NewCount = added;
      site.Schedule.LastChecked = ModelNow();
      if (!site.Skipped || added > 0) {
        site.SetStatusText("OK");
      }
    }
  } catch (...) {
    normal = false;
  }
  if (!fSharedIconFile.empty()) {
    IconChecks().WaitForAnswer(
        fSharedIconFile, [this] { return StopRequested(); }, std::chrono::seconds(15));
    if (site.Icon().LoadFromFile(fSharedIconFile)) {
      site.NotifyRepaint();
    }
  }
  Finish(normal);
}

bool TRSSSiteThread::Update(TNewsFeedSite& scratch, int& added) {
  TNewsFeedSite& site = fSite;
  TNewsList resolve(false);
  bool modified = true;
  try {
    FetchFavicon();
    Checkpoint();
    RefreshJobs();
    modified = FetchLoop(scratch);
    if (modified) {
      fNewsChanged = true;
      CopyRetentionRules(scratch, site);
      scratch.DeleteReadOnly = site.DeleteReadOnly;
      if (site.DeleteBy == 0) {
        // Entries the age rule would delete are dropped before the merge, so that an entry
        // retention removed earlier does not come back as new.
        for (const TNewsItemPtr& item : scratch.News().Items()) {
          item->SetFlag(news_flag::kUnread, true);
        }
        ApplyRetention(scratch);
        for (const TNewsItemPtr& item : scratch.News().Items()) {
          if (item->IsDeleted()) {
            scratch.News().Remove(item.get());
          } else {
            item->SetFlag(news_flag::kUnread, false);
          }
        }
      }
      site.Title = scratch.Title;
      site.Link = scratch.Link;
      site.Description = scratch.Description;
      site.Language = scratch.Language;
      site.Category = scratch.Category;
      site.WebMaster = scratch.WebMaster;
      site.ManagingEditor = scratch.ManagingEditor;
      site.Copyright = scratch.Copyright;
      site.ChannelGenerator = scratch.ChannelGenerator;
      site.Docs = scratch.Docs;
      site.Published = scratch.Published;
      site.ImageLink = scratch.ImageLink;
      site.ImageUrl = scratch.ImageUrl;
      site.ImageTitle = scratch.ImageTitle;
      site.ImageDesc = scratch.ImageDesc;
      site.Schedule.Ttl = scratch.Schedule.Ttl;
      site.Schedule.SkipHours = scratch.Schedule.SkipHours;
      site.Schedule.SkipDays = scratch.Schedule.SkipDays;
      site.FixupCount = scratch.FixupCount;
      // Only a whole feed replaces the stored news: an empty body, a delta answer or a
      // redirect document would otherwise wipe the channel.
      if (site.DeleteBy == 2 && fComplete) {
        site.News().Clear();
      }
      added = MergeNews(site, scratch, site.ResolveUrls ? &resolve : nullptr);
    }
  } catch (const std::exception&) {
    if (fFeedStatus == 403 || fFeedStatus == 410) {
      site.Schedule.Check = false;
      site.InheritSchedule = false;
      site.SetUpdateError();
      site.NotifyRepaint();
      return false;
    }
    return Failed(site);
  }
  if (!modified) {
    site.Skipped = true;
    site.SetStatusText("Not modified", site.StatusTextEx());
    site.NotifyRepaint();
  }
  if (site.ResolveUrls && resolve.Count() > 0) {
    try {
      added = ResolveLinks(resolve);
    } catch (const std::exception&) {
      return Failed(site);
    }
  }
  ApplyRetention(site);
  site.Schedule.LastUpdated = ModelNow();
  return true;
}

bool TRSSSiteThread::FetchLoop(TNewsFeedSite& scratch) {
  TNewsFeedSite& site = fSite;
  site.FixupCount = 0;
  for (int followed = 0;; ++followed) {
    if (!FetchFeed(site.Url, "feed", scratch, site.ETag, site.LastModified)) {
      return false;
    }
    if (!scratch.Redirected) {
      return true;
    }
    if (scratch.Url.empty()) {
      // The feed says it is gone for good: checking stops, and the update fails without
      // touching what the channel holds.
      site.Schedule.Check = false;
      site.InheritSchedule = false;
      site.SetStatusText(kRedirectWithoutTarget,
                         "The feed's redirect document names no new address; automatic "
                         "checking of this channel is switched off.");
      throw Exception(kRedirectWithoutTarget);
    }
    if (followed + 1 >= kMaxRedirectDocuments) {
      site.SetStatusText("Too many redirects", scratch.Url);
      throw Exception("Too many redirects");
    }
    // A document may send the update only to another web address, never to a local file.
    if (UrlSchemeOf(scratch.Url) != TUrlScheme::Http) {
      site.SetStatusText("Unknown Protocol", "Unknown Protocol");
      throw Exception("Unknown Protocol");
    }
    site.Url = scratch.Url;
    site.LastModified.clear();
    site.ETag.clear();
    Checkpoint();
  }
}

std::string TRSSSiteThread::ReadLocalFeed(const std::string& url) {
  const std::string path = url.substr(kFileScheme.size());
  std::ifstream in(path, std::ios::binary);
  std::error_code error;
  if (!in || std::filesystem::is_directory(path, error)) {
    const std::string message = Format("Cannot open file \"%s\".", path.c_str());
    fSite.AppendLog({"Error: ", message, kCrLf});
    fSite.SetStatusText("File not found", message);
    throw Exception(message);
  }
  std::ostringstream body;
  body << in.rdbuf();
  fSite.AppendLog({url, kCrLf, body.str(), kCrLf});
  return body.str();
}

bool TRSSSiteThread::FetchFeed(const std::string& url, const std::string& label,
                               TNewsFeedSite& scratch, const std::string& etag,
                               const std::string& lastModified) {
  TNewsFeedSite& site = fSite;
  scratch.Url = url;
  scratch.Redirected = false;
  fFeedStatus = 0;
  fComplete = false;
  std::string body;
  TValidators received;
  bool http = false;
  int status = 200;
  std::string statusLine;
  TFeedParseOptions parseOptions;
  // Document types are read only from the local files that stand in for them.
  parseOptions.ResolveExternals = fSettings->ResolveExternals() && !fSettings->OfflineMode();
  if (url.starts_with(kFileScheme)) {
    body = ReadLocalFeed(url);
  } else {
    if (UrlSchemeOf(url) != TUrlScheme::Http) {
      site.SetStatusText("Unknown Protocol", "Unknown Protocol");
      throw Exception("Unknown Protocol");
    }
    THttpRequest request;
    request.Url = url;
    request.Validators = {etag, lastModified};
    // A channel that keeps only the latest update's news needs whole feeds, never deltas.
    if (site.DeleteBy != 2) {
      const bool keepsNumber = site.DeleteNews && site.DeleteBy == 1;
      request.ExtraHeaders =
          FeedDeltaHeaders(request.Validators, *fSettings, keepsNumber ? site.StoreNumber : 0);
    }
    site.ConfigureCredentials(request.Url, request.User, request.Password, fLoginUrl);
    site.SetStatusText("Loading " + label);
    site.NotifyRepaint();
    THttpEvents events;
    events.OnRedirect = [&](int redirectStatus, const std::string& location) {
      if (IsPermanentRedirect(redirectStatus)) {
        site.Url = location;
      }
    };
    events.OnBegin = [&](std::int64_t announced) {
      fAnnounced = announced;
    };
    events.OnProgress = [&](std::int64_t done) {
      site.SetStatusText(SizeStatusText(done));
      const std::int64_t announced = fAnnounced;
      if (announced > 0) {
        site.SetProgress(static_cast<int>(std::lround(done * 100.0 / announced)));
      }
      site.NotifyRepaint();
    };
    Checkpoint();
    TFetchResult fetched = FetchUrl(fHttp, *fSettings, request, events);
    fAnnounced = -1;
    fFeedStatus = fetched.Response.StatusCode;
    status = fetched.Response.StatusCode;
    site.AppendLog(
        {fetched.Log, kCrLf, fetched.ErrorBody.empty() ? fetched.Body : fetched.ErrorBody, kCrLf});
    if (fetched.NetError == TNetErrorKind::Stopped || StopRequested()) {
      throw EStopped();
    }
    switch (fetched.Outcome) {
    case THttpOutcome::NotModified:
      return false;
    case THttpOutcome::Gone:
      site.SetStatusText(ReasonPhrase(fetched.Response.StatusLine), fetched.ErrorBody);
      throw Exception(site.StatusText());
    case THttpOutcome::Failed:
      site.SetStatusText(fetched.ErrorText, fetched.ErrorDetail);
      site.NotifyRepaint();
      throw Exception(fetched.ErrorText);
    case THttpOutcome::Ok:
      break;
    }
    body = std::move(fetched.Body);
    received = fetched.Validators;
    statusLine = fetched.Response.StatusLine;
    // The document's own declaration wins; the header's charset serves one that has none.
    parseOptions.Charset = ContentTypeCharset(fetched.Response.Header("Content-Type"));
    http = true;
  }
  if (IsBlank(body)) {
    // Nothing to parse is a failure, not an empty feed: the channel keeps its properties
    // and news, and the validators of a body that held nothing are not taken.
    site.SetStatusText(kEmptyDocument,
                       http ? "The server answered \"" + statusLine + "\" without a document."
                            : std::string("The file is empty."));
    site.NotifyRepaint();
    throw Exception(kEmptyDocument);
  }
  site.SetStatusText("Parsing...");
  site.NotifyRepaint();
  TFeedFormat format = TFeedFormat::None;
  try {
    format = ParseFeedDocument(scratch, body, parseOptions);
  } catch (const Exception& error) {
    site.SetStatusText(error.Message(), scratch.StatusTextEx());
    throw;
  }
  // 226 answers a delta request: the merge only adds what is new, so it is taken like 200,
  // but it is not the whole feed.
  fComplete = !body.empty() && status != 226 && format != TFeedFormat::None &&
              format != TFeedFormat::Redirect;
  if (site.EqualName) {
    if (std::string name = scratch.TitleAsName(); !name.empty())
      site.Name = std::move(name);
  }
  site.SetStatusText("OK");
  site.NotifyRepaint();
  // A redirect document's validators are not the feed's: the next request must fetch
  // whatever the new address (or the old one, for a document that names none) holds.
  if (http && format != TFeedFormat::Redirect) {
    site.LastModified = received.LastModified;
    site.ETag = received.ETag;
  }
  return true;
}

void TRSSSiteThread::FetchFavicon() {
  TNewsFeedSite& site = fSite;
  TSiteIcon& icon = site.Icon();
  const TDateTime now = ModelNow();
  // The icon is asked for at most once a day, also when the last attempt found none. The
  // file (read with the channel) is read again when the day's check comes, since another
  // channel of the host may have refreshed it.
  if ((now - icon.LastChecked < 1.0 && now >= icon.LastChecked) ||
      ModelOptions()->DoNotDownloadFavicon || fSettings->DoNotDownloadFavicon() ||
      site.Url.starts_with(kFileScheme) || Roots().DataFolder().empty()) {
    return;
  }
  const std::string iconUrl = FaviconUrl(site);
  if (iconUrl.empty() || UrlSchemeOf(iconUrl) != TUrlScheme::Http) {
    return;
  }
  const std::string cache =
      (std::filesystem::path(Roots().DataFolder()) / icon.IconFileName(site.Url)).string();
  TDateTime checked = 0;
  if (!IconChecks().Claim(cache, now, checked)) {
    // Another channel of the host asked today, or is asking now: its answer is read from
    // the shared file when this update ends.
    icon.LastChecked = checked;
    fSharedIconFile = cache;
    return;
  }
  TIconClaim claim(cache);
  const bool cached = icon.LoadFromFile(cache);
  site.SetStatusText("Loading icon");
  site.NotifyRepaint();
  THttpRequest request;
  request.Url = iconUrl;
  if (cached) {
    request.Validators = {icon.ETag, icon.LastModified};
  }
  site.ConfigureCredentials(request.Url, request.User, request.Password, fLoginUrl);
  request.MaxBodySize = 1024 * 1024;
  Checkpoint();
  TFetchResult fetched = FetchUrl(fHttp, *fSettings, request);
  if (fetched.NetError == TNetErrorKind::Stopped || StopRequested()) {
    site.SetStatusText("Stopped");
    site.NotifyRepaint();
    throw EStopped();
  }
  icon.LastChecked = now;
  claim.Taken = true;
  if (fetched.Outcome != THttpOutcome::Ok || !IsIconImage(fetched.Body)) {
    // An icon that cannot be had only shows; the feed is fetched all the same.
    if (fetched.Outcome != THttpOutcome::NotModified) {
      const std::string text =
          fetched.Outcome == THttpOutcome::Ok ? "Not an icon" : fetched.ErrorText;
      site.SetStatusText(text, text);
      site.NotifyRepaint();
    }
    return;
  }
  icon.ETag = fetched.Validators.ETag;
  icon.LastModified = fetched.Validators.LastModified;
  icon.SetIconData(fetched.Body);
  try {
    icon.SaveToFile(cache);
  } catch (const Exception& error) {
    site.SetStatusText(error.Message(), error.Message());
  }
  site.AppendLog({fetched.Log, kCrLf});
  site.NotifyRepaint();
}

void TRSSSiteThread::RefreshJobs() {
  TNewsFeedSite& site = fSite;
  const TDateTime now = ModelNow();
  // An item neither watched nor kept offline, without a stored page, has nothing to queue or
  // take back unless a job of the channel runs: most items of most channels.
  const bool jobsRunning = site.HasContentJobs();
  std::vector<TNewsItemPtr> pending;
  {
    TNewsList::TGuard guard(site.News());
    for (const TNewsItemPtr& item : site.News().Items()) {
      if (item->IsWatched() &&
          (now - item->LastSeen > 7 || item->Parent() != nullptr || item->CommentFeedUrl.empty())) {
        item->SetFlag(news_flag::kWatch, false);
        fNewsChanged = true;
      }
      if (jobsRunning || item->IsWatched() || item->IsOffline() || !item->OfflinePage.empty()) {
        pending.push_back(item);
      }
    }
  }
  for (const TNewsItemPtr& item : pending) {
    site.WatchChanged(*item);
    Checkpoint();
    site.OfflineChanged(*item);
    Checkpoint();
  }
}

int TRSSSiteThread::ResolveLinks(TNewsList& list) {
  TNewsFeedSite& site = fSite;
  site.SetStatusText("Resolving...");
  site.NotifyRepaint();
  const std::vector<TNewsItemPtr> items = list.Items();
  int count = 0;
  for (size_t i = items.size(); i-- > 0;) {
    const TNewsItemPtr& item = items[i];
    Checkpoint();
    THttpRequest request;
    request.Url = item->Url;
    site.ConfigureCredentials(request.Url, request.User, request.Password, fLoginUrl);
    std::string target;
    THttpEvents events;
    events.OnRedirect = [&](int, const std::string& location) {
      target = location;
    };
    TStopAtBody sink;
    THttpResult result;
    bool reached = false;
    try {
      result = HttpGet(fHttp, *fSettings, request, sink, events);
    } catch (const TBodyReached&) {
      reached = true;
    }
    if (result.NetError == TNetErrorKind::Stopped || StopRequested()) {
      throw EStopped();
    }
    if (!reached &&
        (result.Outcome == THttpOutcome::Failed || result.Outcome == THttpOutcome::Gone)) {
      continue; // the link cannot be reached: the item comes back as new next time
    }
    if (!target.empty()) {
      item->Url = target;
    }
    site.AddNews(item, true, item->Received);
    list.Remove(item.get());
    ++count;
    site.SetStatusText(Format("Resolved %d of %d", count, static_cast<int>(items.size())));
    site.NotifyRepaint();
  }
  return count;
}

void TRSSSiteThread::Finish(bool normal) {
  TNewsFeedSite& site = fSite;
  if (normal) {
    site.SetProgress(-1);
    site.NotifyNewsArrived();
  }
  site.NotifyRepaint();
  // A check that found nothing new changed only the channel's stamps: those go to the
  // journal, and the node file is written when something the user sees changed.
  if (fNewsChanged || PropertiesWithoutStamps(site) != fStoredBefore) {
    site.SetModified(true);
  } else if (!site.Modified()) {
    site.SetStampsModified(true);
  }
  if (INotifier* window = site.Notifier()) {
    window->Post(msg::kContentChanged, ToParam(static_cast<TNodeItem*>(&site)), 0);
  }
}

} // namespace qs
