// feeds/news_feed_site.cpp: the feed channel: stored properties, its update thread, its
// page and comment jobs, replies through the comment interface, and its registration.
#include "feeds/news_feed_site.h"

#include "feeds/feed_jobs.h"
#include "feeds/rss_site_thread.h"
#include "foundation/base/exception.h"
#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"
#include "foundation/net/http_client.h"
#include "foundation/xml/xml_document.h"
#include "model/model_options.h"
#include "model/node_factory.h"
#include "presentation/content.h"
#include "presentation/node_content.h"
#include "settings/current_settings.h"
#include "transfer/content_job_manager.h"
#include "transfer/http_conventions.h"
#include "transfer/url_tools.h"

namespace qs {

TNewsFeedSite::TNewsFeedSite() : fJobLink(std::make_unique<TNodeJobLink>(*this)) {
  NoUpdate = false;
  News().SetNumberGenerator(1);
}

TNewsFeedSite::~TNewsFeedSite() {
  std::lock_guard guard(fJobLock);
  for (TContentJob* job :
       {static_cast<TContentJob*>(fPageJob), static_cast<TContentJob*>(fCommentJob)}) {
    if (job != nullptr) {
      job->OnFinished = nullptr;
      job->RemoveLink(fJobLink.get());
      job->Stop();
      job->Release();
    }
  }
}

// --- Stored properties ---------------------------------------------------------------------

void TNewsFeedSite::Reset() {
  TNewsContainer::Reset();
  News().SetNumberGenerator(1);
  FixupCount = 0;
  Redirected = false;
  EqualName = false;
  ResolveUrls = false;
}

void TNewsFeedSite::WriteProperties(TQSWriter& writer, bool full) const {
  writer.WriteBoolProp("RESOLVEURLS", ResolveUrls);
  writer.WriteBoolProp("EQUALNAME", EqualName);
  TNewsContainer::WriteProperties(writer, full);
}

bool TNewsFeedSite::ReadProperty(const std::string& name, TQSReader& reader, bool full) {
  if (TNewsContainer::ReadProperty(name, reader, full)) {
    return true;
  }
  if (name == "RESOLVEURLS") {
    ResolveUrls = reader.ReadBoolean();
  } else if (name == "EQUALNAME") {
    EqualName = reader.ReadBoolean();
  } else {
    return false;
  }
  return true;
}

void TNewsFeedSite::Assign(const TNewsFeedSite& source) {
  SetEncoding(source.Encoding());
  Title = source.Title;
  Link = source.Link;
  Description = source.Description;
  Language = source.Language;
  WebMaster = source.WebMaster;
  ManagingEditor = source.ManagingEditor;
  Published = source.Published;
  Name = source.Name;
  Url = source.Url;
  DeleteNews = source.DeleteNews;
  StoreDays = source.StoreDays;
  ResolveUrls = source.ResolveUrls;
}

// --- Updates -------------------------------------------------------------------------------

void TNewsFeedSite::ClearContent() {
  FixupCount = 0;
  StopJobs();
  Schedule.Ttl = 0;
  Schedule.SkipHours = 0;
  Schedule.SkipDays = 0;
  TNewsContainer::ClearContent();
}

void TNewsFeedSite::StopUpdate(bool wait) {
  StopJobs();
  TNewsContainer::StopUpdate(wait);
}

std::unique_ptr<INodeUpdateThread> TNewsFeedSite::CreateUpdateThread() {
  return std::make_unique<TRSSSiteThread>(*this);
}

// --- Page and comment jobs -----------------------------------------------------------------

void TNewsFeedSite::StopJobs() {
  std::lock_guard guard(fJobLock);
  if (fPageJob != nullptr) {
    fPageJob->Stop();
  }
  if (fCommentJob != nullptr) {
    fCommentJob->Stop();
  }
}

bool TNewsFeedSite::JobsRunning() const {
  std::lock_guard guard(fJobLock);
  return fPageJob != nullptr || fCommentJob != nullptr;
}

void TNewsFeedSite::JobDone(TContentJob* job) {
  job->RemoveLink(fJobLink.get());
  {
    std::lock_guard guard(fJobLock);
    if (fPageJob == job) {
      fPageJob = nullptr;
    }
    if (fCommentJob == job) {
      fCommentJob = nullptr;
    }
  }
  job->Release();
  NotifyStateChanged();
}

namespace {

// StartJob gives a new job the channel's link, credentials and end handler and starts it.
template <typename TJob>
TJob* NewJob(TNewsFeedSite& site, TContentJobLink* link, std::function<void(TContentJob&)> done) {
  auto* job = new TJob(site);
  job->AddRef();
  job->AddLink(link);
  job->OnFinished = std::move(done);
  job->UseLogin = site.Logon;
  job->UserName = site.User;
  job->Password = site.Password;
  return job;
}

} // namespace

void TNewsFeedSite::WatchChanged(TNewsItem& item) {
  TContentJobManager* manager = FeedJobManager();
  if (ModelOptions()->OfflineMode || manager == nullptr) {
    return;
  }
  if (item.Parent() != nullptr || item.CommentFeedUrl.empty()) {
    TNewsList::TGuard guard(News());
    item.SetFlag(news_flag::kWatch, false);
  }
  TNewsContainer::WatchChanged(item);
  const TNewsItemPtr shared = Share(item);
  if (!shared) {
    return;
  }
  std::lock_guard guard(fJobLock);
  if (!item.IsWatched()) {
    if (fCommentJob != nullptr) {
      fCommentJob->RemoveItem({}, shared);
    }
    return;
  }
  if (fCommentJob == nullptr || !fCommentJob->AddItem({}, shared)) {
    fCommentJob = NewJob<TWFWCommentRSSContentJob>(*this, fJobLink.get(),
                                                   [this](TContentJob& job) { JobDone(&job); });
    fCommentJob->AddItem({}, shared);
  }
  manager->Start(fCommentJob);
}

bool TNewsFeedSite::HasContentJobs() const {
  std::lock_guard guard(fJobLock);
  return fCommentJob != nullptr || fPageJob != nullptr;
}

void TNewsFeedSite::OfflineChanged(TNewsItem& item) {
  TContentJobManager* manager = FeedJobManager();
  if (ModelOptions()->OfflineMode || manager == nullptr) {
    return;
  }
  if (item.Url.empty()) {
    TNewsList::TGuard guard(News());
    item.SetFlag(news_flag::kOffline, false);
  }
  TNewsContainer::OfflineChanged(item);
  const TNewsItemPtr shared = Share(item);
  if (!shared) {
    return;
  }
  std::lock_guard guard(fJobLock);
  if (!item.IsOffline()) {
    if (fPageJob != nullptr) {
      fPageJob->CancelItem({}, shared);
    }
    TNewsList::TGuard listGuard(News());
    item.OfflinePage.clear();
    return;
  }
  if (!item.OfflinePage.empty()) {
    return;
  }
  if (fPageJob == nullptr || !fPageJob->AddItem(item.Url, shared)) {
    fPageJob = NewJob<TOfflineHTMLContentJob>(*this, fJobLink.get(),
                                              [this](TContentJob& job) { JobDone(&job); });
    fPageJob->AddItem(item.Url, shared);
  }
  manager->Start(fPageJob);
}

// --- Replies -------------------------------------------------------------------------------

TNewsCommands TNewsFeedSite::GetNewsCommands(const TNewsItem* item) const {
  return {.CanCreate = false,
          .CanDelete = true,
          .CanEdit = false,
          .CanReply = item == nullptr || !item->CommentApiUrl.empty()};
}

void TNewsFeedSite::ConfigureCredentials(const std::string& url, std::string& user,
                                         std::string& password, const std::string& loginUrl) const {
  if (Logon && SameOrigin(url, loginUrl.empty() ? Url : loginUrl)) {
    user = User;
    password = Password;
  } else {
    user.clear();
    password.clear();
  }
}

namespace {

// ReplyDocument is the reply as the comment interface takes it: an "item" element with
// title, link, categories, description and author, each when not empty.
std::string ReplyDocument(const TNewsItem& reply) {
  TXmlDocument doc;
  const TXmlNode root = doc.CreateElement({}, "item");
  doc.Node().AppendChild(root);
  const auto add = [&](std::string_view name, const std::string& text) {
    if (text.empty()) {
      return;
    }
    const TXmlNode element = doc.CreateElement({}, name);
    element.AppendChild(doc.CreateTextNode(text));
    root.AppendChild(element);
  };
  add("title", reply.Title);
  add("link", reply.Url);
  for (const TNewsCategory& category : reply.Categories) {
    add("category", category.Name);
  }
  add("description", reply.Description);
  add("author", reply.Author);
  return doc.Xml();
}

} // namespace

void TNewsFeedSite::PostReply(const TNewsItem& reply) {
  const std::string url = reply.CommentApiUrl;
  if (url.empty()) {
    throw Exception("The item takes no replies.");
  }
  const std::string body = ReplyDocument(reply);
  THttpClient client;
  ConfigureHttpClient(client, url, false, *CurrentSettings());
  ConfigureCredentials(url, client.Settings().User, client.Settings().Password);
  client.Settings().FollowRedirects = false;
  {
    std::lock_guard guard(fPostLock);
    fPostingClient = &client;
  }
  TStringSink answer;
  THttpResponse response;
  try {
    response = client.Post(url, body, "text/xml; charset=utf-8", answer);
  } catch (...) {
    std::lock_guard guard(fPostLock);
    fPostingClient = nullptr;
    throw;
  }
  {
    std::lock_guard guard(fPostLock);
    fPostingClient = nullptr;
  }
  if (response.StatusCode < 200 || response.StatusCode >= 300) {
    throw Exception(ReasonPhrase(response.StatusLine) +
                    (answer.Data().empty() ? std::string() : "\r\n" + answer.Data()));
  }
}

void TNewsFeedSite::CancelPosting() {
  std::lock_guard guard(fPostLock);
  if (fPostingClient != nullptr) {
    fPostingClient->Stop();
  }
}

void CopyRetentionRules(TNewsFeedSite& scratch, const TNewsFeedSite& site) {
  scratch.DeleteNews = site.DeleteNews;
  scratch.DeleteBy = site.DeleteBy;
  scratch.StoreDays = site.StoreDays;
  scratch.StoreNumber = site.StoreNumber;
  scratch.PurgeDate = site.PurgeDate;
}

void RegisterFeedNodeClasses() {
  RegisterNodeClass("NewsFeedSite", [] { return std::make_unique<TNewsFeedSite>(); });
  RegisterChannelElementWriter(
      "NewsFeedSite", [](const TNodeItem& node, TContent& content, TXmlNode channel) {
        const auto& site = static_cast<const TNewsFeedSite&>(node);
        if (site.FixupCount > 0) {
          content.AddElement(channel, "qs:fixup", std::to_string(site.FixupCount));
        }
      });
}

} // namespace qs
