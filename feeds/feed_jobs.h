// feeds/feed_jobs.h: the content jobs a feed channel runs beside its updates, and the job
// link that shows a node's jobs on the node.
//
// TOfflineHTMLContentJob fetches items' web pages for offline reading; each page is asked
// for unconditionally (validators of one page say nothing about the next). The page gets a
// BASE element so that its relative links keep working. TWFWCommentRSSContentJob fetches
// the comment feeds of watched items and merges new comments below the watched item,
// following at most kMaxRedirectDocuments redirect documents. Both run on the content job
// manager that the front end installs with SetFeedJobManager (none: no jobs run).
#pragma once

#include "transfer/download_job.h"

#include <string>

namespace qs {

class TContentJobManager;
class TNewsFeedSite;
class TNodeItem;

// FeedJobManager is the manager feed channels start their jobs on (null: none).
TContentJobManager* FeedJobManager();
void SetFeedJobManager(TContentJobManager* manager);

// TNodeJobLink shows the progress, status and errors of a node's content jobs on the node,
// except while the node's own update runs (its texts win then).
class TNodeJobLink : public TContentJobLink {
public:
  explicit TNodeJobLink(TNodeItem& node) : fNode(node) {}

  void Started(TContentJob& job) override;
  void Finished(TContentJob& job) override;
  void Status(TContentJob& job, const std::string& text, const std::string& detail) override;
  // Progress shows position of maximum in percent (-1, or a maximum of 0, shows none).
  void Progress(TContentJob& job, int64_t position, int64_t maximum) override;
  void Error(TContentJob& job, const std::string& text, const std::string& detail) override;
  void Log(TContentJob& job, const std::string& text) override;

private:
  TNodeItem& fNode;
};

// PageWithBase puts a BASE element for the page's address at the start of an HTML page
// (one that holds "<body" or "<frameset"); other text is returned as it is.
std::string PageWithBase(std::string page, const std::string& finalUrl);

class TOfflineHTMLContentJob : public TDownloadJob {
public:
  explicit TOfflineHTMLContentJob(TNewsFeedSite& site);

protected:
  // ProcessItem fetches the item's page and stores it as the item's offline page.
  void ProcessItem(const TJobItem& item, IByteSink& stream) override;

private:
  TNewsFeedSite& fSite;
};

class TWFWCommentRSSContentJob : public TDownloadJob {
public:
  explicit TWFWCommentRSSContentJob(TNewsFeedSite& site);

protected:
  // ProcessItem fetches a watched item's comment feed and merges its entries as replies.
  void ProcessItem(const TJobItem& item, IByteSink& stream) override;

private:
  // AnnounceChange asks the window to save the channel (content-changed, posted).
  void AnnounceChange();

  TNewsFeedSite& fSite;
};

} // namespace qs
