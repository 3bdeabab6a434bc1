// session/feed_subscriptions.cpp: new feed channels and the addresses they may have.
#include "session/feed_subscriptions.h"

#include "feeds/news_feed_site.h"
#include "foundation/base/exception.h"
#include "foundation/text/text_util.h"
#include "model/clock.h"
#include "model/folder.h"
#include "storage/database.h"
#include "transfer/url_tools.h"

#include <memory>

namespace qs {

std::string FeedAddress(std::string url) {
  if (StartsWithNoCase(url, "feed://")) {
    url = "http://" + url.substr(7);
  } else if (StartsWithNoCase(url, "feed:")) {
    url = url.substr(5);
  }
  const TUrlScheme scheme = UrlSchemeOf(url);
  // Only the Http and File schemes pass, and only for an address IsValidUrl accepts.
  if (!IsValidUrl(url) || (scheme != TUrlScheme::Http && scheme != TUrlScheme::File)) {
    throw Exception("\"" + url + "\" is no feed address (http, https or file)");
  }
  return url;
}

TNodeItem* FindFeedChannel(TFolder& root, const std::string& url) {
  TNodeItem* found = nullptr;
  root.ForEach(
      [&](TNodeItem& node) {
        auto* site = dynamic_cast<TNewsFeedSite*>(&node);
        if (site != nullptr && site->Url == url) {
          found = site;
        }
        // Returning false ends the walk, so the first match is the one returned.
        return found == nullptr;
      },
      true);
  return found;
}

std::vector<TNodeItem*> AddFeedChannels(TDatabase& database, TFolder& folder,
                                        const std::vector<std::string>& urls,
                                        const std::string& name) {
  std::vector<TNodeItem*> added;
  for (const std::string& url : urls) {
    auto site = std::make_unique<TNewsFeedSite>();
    site->Guid = TGuid::NewGuid();
    site->Url = url;
    // A given name is used only with exactly one address; with two addresses each channel is named
    // after its own.
    site->Name = name.empty() || urls.size() > 1 ? url : name;
    site->AddDate = ModelNow();
    TNewsFeedSite& channel = *folder.Children().Add(std::move(site));
    KeepChecked(channel);
    channel.SetModified(true);
    // Each channel's node file is written before the tree file names it.
    database.SaveNodeFile(channel);
    added.push_back(&channel);
  }
  TFolder* root = &folder;
  // The tree file belongs to the top folder, so the walk climbs to it.
  while (root->Parent() != nullptr) {
    root = root->Parent();
  }
  database.SaveTree(*root);
  return added;
}

void KeepChecked(TNodeItem& channel) {
  // Only a channel whose effective schedule does not check is changed, and it stops inheriting its
  // folders' schedule.
  if (!channel.EffectiveSchedule().Check) {
    channel.InheritSchedule = false;
    channel.Schedule.Check = true;
    channel.Schedule.CheckInterval = TUpdateSchedule::kNewCheckInterval;
  }
}

} // namespace qs
