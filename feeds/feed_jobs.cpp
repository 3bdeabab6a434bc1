// feeds/feed_jobs.cpp: the page job, the comment job and the node job link.
#include "feeds/feed_jobs.h"

#include "feeds/feed_document.h"
#include "feeds/news_feed_site.h"
#include "feeds/rss_site_thread.h"
#include "foundation/base/format.h"
#include "foundation/text/text_util.h"
#include "model/retention.h"

#include <atomic>
#include <cmath>

namespace qs {
namespace {

// The manager pointer is atomic so that any thread may read it while it is set; it is null until
// SetFeedJobManager runs.
std::atomic<TContentJobManager*> gFeedJobManager{nullptr};

// BaseOf is the address cut after the last "/" or "\" of its path.
std::string BaseOf(const std::string& url) {
  const size_t scheme = url.find("://");
  const size_t pathStart = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  const size_t end = url.find_first_of("?#", pathStart == std::string::npos ? 0 : pathStart);
  const std::string path = url.substr(0, end);
  const size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos || (pathStart == std::string::npos) || cut < pathStart) {
    return path + "/";
  }
  return path.substr(0, cut + 1);
}

// AttributeSafe keeps a text from ending the attribute it is written into.
std::string AttributeSafe(const std::string& text) {
  // Percent-encoding '"', '<' and '>' keeps the address inside the double-quoted HREF; every other
  // character passes unchanged.
  std::string safe;
  for (const char c : text) {
    if (c == '"') {
      safe += "%22";
    } else if (c == '<') {
      safe += "%3C";
    } else if (c == '>') {
      safe += "%3E";
    } else {
      safe += c;
    }
  }
  return safe;
}

// StoreComments merges a parsed comment feed into the channel as replies to the watched
// item; false when it held no entries.
bool StoreComments(TNewsFeedSite& site, TNewsFeedSite& scratch, TNewsItem& watched) {
  // The site's retention rules are copied first, so ApplyRetention judges the scratch items by
  // them. Items it marks deleted are dropped before the merge only when the site's DeleteBy is 0.
  CopyRetentionRules(scratch, site);
  if (site.DeleteBy == 0) {
    ApplyRetention(scratch);
    for (const TNewsItemPtr& item : scratch.News().Items()) {
      if (item->IsDeleted()) {
        scratch.News().Remove(item.get());
      }
    }
  }
  // The entries are copied before MergeNews, so the loop below still has them. Only entries whose
  // owner afterwards is the live list get the watched item as parent.
  const std::vector<TNewsItemPtr> entries = scratch.News().Items();
  if (entries.empty()) {
    return false;
  }
  MergeNews(site, scratch, nullptr);
  TNewsList& live = site.News();
  // The guard keeps the watched item in the list between the Contains check and SetParent.
  TNewsList::TGuard guard(live);
  for (const TNewsItemPtr& entry : entries) {
    if (entry->Owner() == &live && live.Contains(&watched)) {
      live.SetParent(*entry, &watched);
    }
  }
  return true;
}

} // namespace

TContentJobManager* FeedJobManager() {
  return gFeedJobManager.load();
}

void SetFeedJobManager(TContentJobManager* manager) {
  gFeedJobManager.store(manager);
}

// --- TNodeJobLink --------------------------------------------------------------------------

void TNodeJobLink::Started(TContentJob&) {
  // Every callback of the link does nothing to the node while it is updating.
  if (!fNode.IsUpdating()) {
    fNode.NotifyStateChanged();
  }
}

void TNodeJobLink::Finished(TContentJob&) {
  if (!fNode.IsUpdating()) {
    fNode.NotifyStateChanged();
  }
}

void TNodeJobLink::Status(TContentJob&, const std::string& text, const std::string& detail) {
  if (fNode.IsUpdating()) {
    return;
  }
  fNode.SetStatusText(text, detail);
  fNode.NotifyStateChanged();
}

void TNodeJobLink::Progress(TContentJob&, int64_t position, int64_t maximum) {
  if (fNode.IsUpdating()) {
    return;
  }
  // Example: position 1 of 3 gives lround(33.3) = 33; a negative position or a maximum of 0 gives
  // -1. The node is notified only when the percentage changes.
  const int percent =
      position < 0 || maximum <= 0 ? -1 : static_cast<int>(std::lround(position * 100.0 / maximum));
  if (percent != fNode.Progress()) {
    fNode.SetProgress(percent);
    fNode.NotifyStateChanged();
  }
}

void TNodeJobLink::Error(TContentJob&, const std::string& text, const std::string& detail) {
  if (fNode.IsUpdating()) {
    return;
  }
  // Unlike Status, Error marks the update as failed and sends no state notification of its own.
  fNode.SetStatusText(text, detail);
  fNode.SetUpdateError();
}

void TNodeJobLink::Log(TContentJob&, const std::string& text) {
  if (fNode.IsUpdating()) {
    return;
  }
  // Log text reaches only nodes that are TSite; other nodes drop it.
  if (auto* site = dynamic_cast<TSite*>(&fNode)) {
    site->AppendLog(text);
  }
}

// --- Page job ------------------------------------------------------------------------------

std::string PageWithBase(std::string page, const std::string& finalUrl) {
  // Only pages with a body or frameset tag, in any letter case, get a BASE tag. Relative links in
  // the stored copy then resolve against the address the page finally came from.
  if (FindNoCase(page, "<body") == std::string::npos &&
      FindNoCase(page, "<frameset") == std::string::npos) {
    return page;
  }
  return Format("<BASE HREF=\"%s\">\r\n", AttributeSafe(BaseOf(finalUrl)).c_str()) + page;
}

TOfflineHTMLContentJob::TOfflineHTMLContentJob(TNewsFeedSite& site) : fSite(site) {
  LoginUrl = site.Url;
}

void TOfflineHTMLContentJob::ProcessItem(const TJobItem& item, IByteSink&) {
  // Each page is asked for as it is now: the previous page's validators are not its own.
  ETag.clear();
  LastModified.clear();
  TStringSink page;
  TDownloadJob::ProcessItem(item, page);
  // The job item's object is taken as a TNewsItem; an item without one is downloaded but not
  // stored.
  const auto news = std::static_pointer_cast<TNewsItem>(item.Object);
  if (!news) {
    return;
  }
  Log(page.Data() + "\r\n");
  const std::string text = PageWithBase(page.Data(), FinalUrl.empty() ? item.Url : FinalUrl);
  {
    // The guard keeps the item's membership stable while OfflinePage is written; the broadcasts
    // below run after it is released.
    TNewsList::TGuard guard(fSite.News());
    if (!fSite.News().Contains(news.get())) {
      return; // the item went away meanwhile
    }
    news->OfflinePage = text;
  }
  // An empty page still reports NewsChanged but no content change.
  if (!text.empty()) {
    fSite.BroadcastItemContentChanged(*news);
  }
  fSite.NewsChanged(*news);
}

// --- Comment job ---------------------------------------------------------------------------

TWFWCommentRSSContentJob::TWFWCommentRSSContentJob(TNewsFeedSite& site) : fSite(site) {
  LoginUrl = site.Url;
}

void TWFWCommentRSSContentJob::ProcessItem(const TJobItem& item, IByteSink&) {
  const auto watched = std::static_pointer_cast<TNewsItem>(item.Object);
  if (!watched) {
    return;
  }
  auto scratch = std::make_unique<TNewsFeedSite>();
  // forget clears the address and the validators under the list guard, so no later refresh fetches
  // this comment feed.
  const auto forget = [&] {
    TNewsList::TGuard guard(fSite.News());
    watched->CommentFeedUrl.clear();
    watched->CommentFeedETag.clear();
    watched->CommentFeedLastModified.clear();
  };
  try {
    std::string url;
    {
      // The stored validators are read under the guard and sent with the request, so an unchanged
      // feed answers NotModified.
      TNewsList::TGuard guard(fSite.News());
      url = watched->CommentFeedUrl;
      ETag = watched->CommentFeedETag;
      LastModified = watched->CommentFeedLastModified;
    }
    // followed counts redirect documents, so at most kMaxRedirectDocuments documents are fetched
    // per item.
    for (int followed = 0;; ++followed) {
      scratch->Url = url;
      TStringSink body;
      TDownloadJob::ProcessItem({url, nullptr}, body);
      if (NotModified) {
        break;
      }
      if (Gone) {
        forget();
        break;
      }
      // A permanent HTTP move is stored at once, and the body that came with it is still parsed.
      if (MovedPermanently) {
        url = FinalUrl;
        TNewsList::TGuard guard(fSite.News());
        watched->CommentFeedUrl = url;
      }
      Log(body.Data() + "\r\n\r\n");
      if (body.Data().find_first_not_of(" \t\r\n") == std::string::npos) {
        // An answer without a document is no news of "no comments": the validators stay, so
        // that the next refresh asks again.
        Error("Empty document", "The server answered without a document.");
        break;
      }
      Status("Parsing...", "");
      scratch->Url = url;
      ParseFeedDocument(*scratch, body.Data());
      // The validators are stored only after a parse that returns. A throwing parse skips them, so
      // the next refresh fetches the whole feed again.
      if (!scratch->Redirected) {
        {
          TNewsList::TGuard guard(fSite.News());
          watched->CommentFeedETag = ETag;
          watched->CommentFeedLastModified = LastModified;
        }
        if (StoreComments(fSite, *scratch, *watched)) {
          Status("OK", "");
        } else {
          Status("No comments", "");
        }
        // Listeners hear of new arrivals even when the feed held no comments.
        fSite.NotifyNewsArrived();
        break;
      }
      // A redirect document with an empty new location means the feed is gone, so the item stops
      // being watched.
      if (scratch->Url.empty()) {
        forget();
        watched->SetWatched(false);
        Error("Gone", "");
        break;
      }
      if (UrlSchemeOf(scratch->Url) != TUrlScheme::Http) {
        Error("Unknown Protocol", scratch->Url);
        break;
      }
      if (followed + 1 >= kMaxRedirectDocuments) {
        Error("Too many redirects", scratch->Url);
        break;
      }
      // The validators belong to the old address, so they are cleared before the new one is
      // fetched.
      url = scratch->Url;
      ETag.clear();
      LastModified.clear();
      TNewsList::TGuard guard(fSite.News());
      watched->CommentFeedUrl = url;
      watched->CommentFeedETag.clear();
      watched->CommentFeedLastModified.clear();
    }
  } catch (...) {
    // AnnounceChange runs on the exception path too, so the site is marked modified and the window
    // told before the exception goes on.
    AnnounceChange();
    throw;
  }
  AnnounceChange();
}

void TWFWCommentRSSContentJob::AnnounceChange() {
  fSite.SetModified(true);
  // Without a notifier, only the modified flag is set.
  if (INotifier* window = fSite.Notifier()) {
    window->Post(msg::kContentChanged, ToParam(static_cast<TNodeItem*>(&fSite)), 0);
  }
}

} // namespace qs
