// app/cli/cmd_add.cpp: "add URL... [--folder PATH] [--name NAME]", which subscribes to feeds:
// each address becomes a feed channel in a folder of the Channels tree, and the data folder
// is saved. Nothing is fetched; "update" does that.
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"

#include "feeds/news_feed_site.h"
#include "feeds/opml.h"
#include "foundation/base/exception.h"
#include "foundation/text/text_util.h"
#include "model/clock.h"
#include "storage/database.h"
#include "transfer/url_tools.h"

#include <filesystem>
#include <memory>
#include <ostream>

namespace {

using namespace qs;
using namespace qs::cli;

// FeedAddress takes an address as a browser hands it over ("feed:https://...",
// "feed://host/...") and checks that it names a feed the program can fetch.
std::string FeedAddress(std::string url) {
  if (StartsWithNoCase(url, "feed://")) {
    url = "http://" + url.substr(7);
  } else if (StartsWithNoCase(url, "feed:")) {
    url = url.substr(5);
  }
  const TUrlScheme scheme = UrlSchemeOf(url);
  if (!IsValidUrl(url) || (scheme != TUrlScheme::Http && scheme != TUrlScheme::File)) {
    throw Exception("\"" + url + "\" is no feed address (http, https or file)");
  }
  return url;
}

// FindFeed is the feed channel below folder with exactly that address, or null.
TNewsFeedSite* FindFeed(TFolder& folder, const std::string& url) {
  TNewsFeedSite* found = nullptr;
  folder.ForEach(
      [&](TNodeItem& node) {
        auto* site = dynamic_cast<TNewsFeedSite*>(&node);
        if (site != nullptr && site->Url == url) {
          found = site;
        }
        return found == nullptr;
      },
      true);
  return found;
}

int AddCommand(TCliContext& context, std::vector<std::string> args) {
  const std::string folderPath = TakeOption(args, "--folder");
  const std::string name = TakeOption(args, "--name");
  RejectUnknownOptions(args);
  if (args.empty()) {
    throw Exception("add takes at least one feed address");
  }
  if (!name.empty() && args.size() > 1) {
    throw Exception("--name names one channel; give one address with it");
  }
  std::vector<std::string> urls;
  for (const std::string& arg : args) {
    urls.push_back(FeedAddress(arg));
  }
  TCliSession session(context, TSessionAccess::ReadWrite);
  TDatabase& database = session->Database();
  TFolder* folder = FindFolder(Roots().Channels(), folderPath);
  if (folder == nullptr) {
    throw Exception("No folder \"" + folderPath + "\" in Channels");
  }

  std::vector<TNewsFeedSite*> added;
  for (const std::string& url : urls) {
    if (const TNewsFeedSite* existing = FindFeed(Roots().Channels(), url)) {
      context.Out << "Already subscribed: " << existing->Name << " " << existing->Guid.ToString()
                  << "\n";
      continue;
    }
    auto site = std::make_unique<TNewsFeedSite>();
    site->Guid = TGuid::NewGuid();
    site->Url = url;
    // Until its first update names it after the feed's title, a channel goes by its address.
    site->Name = name.empty() ? url : name;
    site->AddDate = ModelNow();
    TNewsFeedSite* channel = folder->Children().Add(std::move(site));
    if (!channel->EffectiveSchedule().Check) {
      // A folder that checks nothing would leave the new channel unchecked for ever.
      channel->InheritSchedule = false;
      channel->Schedule.Check = true;
      channel->Schedule.CheckInterval = TUpdateSchedule::kNewCheckInterval;
    }
    added.push_back(channel);
  }
  if (added.empty()) {
    return 0;
  }
  for (TNewsFeedSite* site : added) {
    site->SetModified(true);
    database.SaveNodeFile(*site);
  }
  database.SaveDatabase(Roots().Channels(), database.DatabaseFileOf(Roots().Channels()), false,
                        false);
  for (const TNewsFeedSite* site : added) {
    context.Out << "Added " << site->Name << " " << site->Guid.ToString() << " to "
                << (folder->Path().empty() ? "\\" + folder->Name
                                           : folder->Path() + "\\" + folder->Name)
                << "\n";
  }
  return 0;
}

const TCliCommandRegistration
    kAdd({"add", "URL... [--folder PATH] [--name NAME]",
          "subscribe to feeds (in the Channels folder PATH, names separated by /); "
          "\"update\" fetches them",
          AddCommand});

} // namespace
