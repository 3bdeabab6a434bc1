// feeds/rss_site_thread.h: one update of a feed channel, on the channel's update thread.
//
// TRSSSiteThread fetches the channel's feed conditionally (stored validators, gzip, the
// RFC 3229 delta request), follows redirect documents, parses into a scratch channel,
// applies the retention rules, copies the channel properties and merges the entries into
// the live channel; the node's status text tells the user how it went:
//
//   situation                          status text                      extended status
//   blackout                           "Skipped"                        "Skipped"
//   304                                "Not modified"                   unchanged
//   403 or 410                         the reason phrase (checking off) the error body
//   other HTTP error                   the reason phrase                the error body
//   local file missing                 "File not found"                 the message
//   unsupported scheme                 "Unknown Protocol"               "Unknown Protocol"
//   short body                         "Partial download. Try again."   the two lengths
//   unusable document                  the parse message                the parse message
//   empty or blank body                "Empty document"                 the status line
//   redirect document naming no target "Redirect document without a     why checking is off
//                                       target address" (checking off)
//   redirect documents without end     "Too many redirects"             the last address
//   stopped by the user                "Stopped" (after "Stopping")     cleared
//   success                            "OK"                             cleared
// A failed update leaves the channel's properties, news and validators as they were.
#pragma once

#include "feeds/news_feed_site.h"
#include "foundation/net/http_client.h"
#include "model/node_update_thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace qs {

class TConfiguration;

// kMaxRedirectDocuments is how many redirect documents one update follows in a row.
inline constexpr int kMaxRedirectDocuments = 10;

class TRSSSiteThread : public TNodeUpdateThread {
public:
  explicit TRSSSiteThread(TNewsFeedSite& site);
  ~TRSSSiteThread() override;

protected:
  void Execute() override;
  // Interrupt shows "Stopping" and disconnects the client.
  void Interrupt() override;

private:
  // Update runs the fetch, retention and merge; false when the update ended with an
  // error (the status texts tell which).
  bool Update(TNewsFeedSite& scratch, int& added);
  // FetchLoop fetches the feed and follows redirect documents; false on "not modified".
  bool FetchLoop(TNewsFeedSite& scratch);
  // FetchFeed fetches url into the scratch channel and parses it; false on "not modified".
  // Failures set the status texts and raise.
  bool FetchFeed(const std::string& url, const std::string& label, TNewsFeedSite& scratch,
                 const std::string& etag, const std::string& lastModified);
  std::string ReadLocalFeed(const std::string& url);
  // FetchFavicon refreshes the channel's icon at most once a day; its failures only show.
  void FetchFavicon();
  // RefreshJobs drops stale watch flags and queues comment feeds and missing pages.
  void RefreshJobs();
  // ResolveLinks adds the collected new items with their links followed to the end.
  int ResolveLinks(TNewsList& list);
  // Checkpoint ends the update as stopped when Stop was called.
  void Checkpoint();
  // Failed ends an update that went wrong: "Stopped" when a stop was asked for, the error
  // state otherwise; always false.
  bool Failed(TNewsFeedSite& site);
  void Finish(bool normal);

  TNewsFeedSite& fSite;
  THttpClient fHttp;
  std::shared_ptr<const TConfiguration> fSettings;
  std::string fLoginUrl;       // the address the channel's credentials are sent to (its origin)
  std::string fSharedIconFile; // the icon another channel of the host is fetching
  std::atomic<std::int64_t> fAnnounced{-1};
  int fFeedStatus = 0;    // HTTP status of the last feed request (0: none)
  bool fComplete = false; // the last document was a whole feed (not a delta, not empty)
  // What the channel stored apart from its news and stamps when the update began, and
  // whether its news changed since: together they tell a save from a journal entry.
  std::string fStoredBefore;
  bool fNewsChanged = false;
};

// MergeNews merges the scratch channel's entries into the live channel (into resolve
// instead, when given) and returns how many were new.
int MergeNews(TNewsContainer& live, TNewsFeedSite& scratch, TNewsList* resolve);

// IsIconImage: the bytes are an image a channel icon may be (ICO, PNG, GIF, JPEG, BMP).
bool IsIconImage(const std::string& bytes);

// FaviconUrl is the icon address of a channel: its own icon address when set, else
// favicon.ico at the root of the channel's server (same scheme, host and port).
std::string FaviconUrl(const TSite& site);

} // namespace qs
