// feeds/news_feed_site.h: TNewsFeedSite, the channel kind of RSS, RDF and Atom feeds.
//
// A parse writes the channel's descriptive properties, the feed's schedule hints and one
// news item per entry into a scratch TNewsFeedSite; the update thread (TRSSSiteThread,
// feeds/rss_site_thread.h) merges that into the live channel. Beside its updates the channel
// runs two content jobs: the page job, which keeps items' web pages for offline reading,
// and the comment job, which follows the comment feeds of watched items. The stored ident
// is "NewsFeedSite"; RegisterFeedNodeClasses makes the node factory know it.
//
// Stored keys added to those of the news container (written first, each left out at its
// default):
//
//   key          type     field
//   RESOLVEURLS  Boolean  ResolveUrls: follow each new item's link through its redirects
//   EQUALNAME    Boolean  EqualName: keep Name equal to the feed's title
#pragma once

#include "model/news_container.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace qs {

class TContentJob;
class TContentJobLink;
class THttpClient;
class TOfflineHTMLContentJob;
class TWFWCommentRSSContentJob;

// TNewsCommands is what the user may do with the news of a channel.
struct TNewsCommands {
  bool CanCreate = false;
  bool CanDelete = false;
  bool CanEdit = false;
  bool CanReply = false;
};

class TNewsFeedSite : public TNewsContainer {
public:
  TNewsFeedSite();
  ~TNewsFeedSite() override;

  std::string ClassIdent() const override { return "NewsFeedSite"; }

  // Reset also restarts the item numbers at 1 and clears FixupCount.
  void Reset() override;
  void WriteProperties(TQSWriter& writer, bool full) const override;
  bool ReadProperty(const std::string& name, TQSReader& reader, bool full) override;
  // ClearContent also forgets the repairs and the feed's schedule hints and stops the jobs.
  void ClearContent() override;
  // StopUpdate also stops the page and comment jobs.
  void StopUpdate(bool wait) override;
  std::unique_ptr<INodeUpdateThread> CreateUpdateThread() override;
  // WatchChanged queues a watched item's comment feed on the comment job (or takes an
  // unwatched one out); OfflineChanged does the same for item pages on the page job.
  void WatchChanged(TNewsItem& item) override;
  void OfflineChanged(TNewsItem& item) override;
  // HasContentJobs: a comment or page job of the channel exists.
  bool HasContentJobs() const;

  // GetNewsCommands: items may be deleted, and replied to when they name a comment address.
  TNewsCommands GetNewsCommands(const TNewsItem* item) const;
  // PostReply posts the reply to the item's comment address (WFWCOMMENT) as an XML "item";
  // a failure raises an Exception with the server's answer.
  void PostReply(const TNewsItem& reply);
  // CancelPosting breaks off a reply being posted.
  void CancelPosting();

  // JobsRunning: a page or comment job of the channel exists.
  bool JobsRunning() const;
  // ConfigureCredentials fills the credentials of a request for url: the channel's user name
  // and password when it logs on and url has the origin (scheme, host, port) of loginUrl,
  // none otherwise, so that item links, icons, pages and reply addresses on other servers
  // never receive them. loginUrl is the channel's own address when empty.
  void ConfigureCredentials(const std::string& url, std::string& user, std::string& password,
                            const std::string& loginUrl = {}) const;

  // Assign copies what a copy of a feed channel takes over from another.
  void Assign(const TNewsFeedSite& source);

  // FixupCount is the number of repairs the last loaded document needed (not stored).
  int FixupCount = 0;
  // Redirected is set by a redirect document; Url then holds the new address, empty when
  // the feed is gone (not stored).
  bool Redirected = false;
  // Skipped: the last update fetched nothing (blackout) or was answered "not modified".
  std::atomic<bool> Skipped{false};
  bool EqualName = false;
  bool ResolveUrls = false;

private:
  friend class TOfflineHTMLContentJob;
  friend class TWFWCommentRSSContentJob;

  // StopJobs stops both jobs (under the lock).
  void StopJobs();
  // JobDone forgets a job that has finished, if it is still the channel's.
  void JobDone(TContentJob* job);

  mutable std::mutex fJobLock; // guards the two job references
  TOfflineHTMLContentJob* fPageJob = nullptr;
  TWFWCommentRSSContentJob* fCommentJob = nullptr;
  std::unique_ptr<TContentJobLink> fJobLink;
  std::mutex fPostLock; // guards fPostingClient
  THttpClient* fPostingClient = nullptr;
};

// CopyRetentionRules gives a scratch channel the live channel's retention rules (what to
// delete, by which date, after how many days or items), so that retention can run on what
// was fetched before it is merged.
void CopyRetentionRules(TNewsFeedSite& scratch, const TNewsFeedSite& site);

// RegisterFeedNodeClasses registers the feed engine's node classes with the node factory,
// and the feed channel's "qs:fixup" element (the number of repairs the last document needed,
// when it needed any) with the content document's channel writer.
void RegisterFeedNodeClasses();

} // namespace qs
