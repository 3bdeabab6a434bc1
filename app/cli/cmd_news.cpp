// app/cli/cmd_news.cpp: "news CHANNEL", the visible news of one node of the data folder
// (date, flag letters, title, link; with --json also the read, flagged and deleted states
// as booleans). CHANNEL is found as app/cli/channel_lookup.h says.
#include "app/cli/channel_lookup.h"
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"
#include "app/cli/node_text.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <unordered_set>

namespace {

using namespace qs;
using namespace qs::cli;

// FlagLetters spells the flags word with the letters of the synchronisation file, "r"
// standing for read (the absence of the unread bit).
std::string FlagLetters(const TNewsItem& item) {
  const std::pair<uint16_t, char> letters[] = {
      {news_flag::kLoaded, 'l'},  {news_flag::kErased, 'c'},
      {news_flag::kOffline, 'h'}, {news_flag::kAttachmentsQueued, 'a'},
      {news_flag::kFlagged, 'f'}, {news_flag::kError, 'e'},
      {news_flag::kDeleted, 'd'}, {news_flag::kWatch, 'w'}};
  std::string text = item.IsRead() ? "r" : "";
  for (const auto& [mask, letter] : letters) {
    if (item.HasFlag(mask)) {
      text += letter;
    }
  }
  return text;
}

int News(TCliContext& context, std::vector<std::string> args) {
  const bool json = TakeFlag(args, "--json");
  RejectUnknownOptions(args);
  if (args.size() != 1) {
    throw Exception("news needs one CHANNEL");
  }
  TCliSession session(context, TSessionAccess::ReadOnly);
  TNodeItem& node = FindChannel(args[0]);
  TNewsList news(false);
  node.CollectNews(news, nullptr);
  nlohmann::json items = nlohmann::json::array();
  // A folder of views lists an item that several of its smart folders hold once.
  std::unordered_set<const TNewsItem*> shown;
  for (const TNewsItemPtr& item : news.Items()) {
    if (!item->IsVisible() || !shown.insert(item.get()).second) {
      continue;
    }
    const TDateTime date = item->Created != 0 ? item->Created : item->Received;
    if (json) {
      items.push_back({{"date", DateText(date)},
                       {"flags", FlagLetters(*item)},
                       {"title", item->DisplayTitle()},
                       {"link", item->Url},
                       {"guid", item->Guid.ToString()},
                       {"read", item->IsRead()},
                       {"flagged", item->IsFlagged()},
                       {"deleted", item->IsDeleted()}});
    } else {
      context.Out << DateText(date) << "\t" << FlagLetters(*item) << "\t" << item->DisplayTitle()
                  << "\t" << item->Url << "\n";
    }
  }
  if (json) {
    context.Out << items.dump(2) << "\n";
  }
  return 0;
}

const TCliCommandRegistration kNews({"news", "CHANNEL [--json]",
                                     "show the news of a channel (a name, a path "
                                     "Folder/Channel, an address or a GUID)",
                                     News});

} // namespace
