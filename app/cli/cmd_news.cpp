// app/cli/cmd_news.cpp: "news CHANNEL", the visible news of one node of the data folder
// (date, flag letters, title, link). CHANNEL is a GUID, a path of names from a root
// ("Folder/Channel", the root's name optional) or a name found anywhere in the trees.
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"

#include "app/cli/channel_lookup.h"

#include "foundation/base/date_time.h"
#include "foundation/base/format.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <sstream>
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

std::string DateText(TDateTime date) {
  if (date == 0) {
    return "-";
  }
  const TDateParts p = DecodeDateTime(date);
  return Format("%04d-%02d-%02d %02d:%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute);
}

// FindByPath follows the names of a path below a root; the root's own name may lead.
TNodeItem* FindByPath(TFolder& root, const std::vector<std::string>& names) {
  TNodeItem* node = &root;
  size_t first = !names.empty() && names[0] == root.Name ? 1 : 0;
  for (size_t i = first; i < names.size(); ++i) {
    auto* folder = dynamic_cast<TFolder*>(node);
    if (folder == nullptr) {
      return nullptr;
    }
    node = nullptr;
    for (const auto& child : folder->Children()) {
      if (child->Name == names[i]) {
        node = child.get();
        break;
      }
    }
    if (node == nullptr) {
      return nullptr;
    }
  }
  return node == &root && first == 0 ? nullptr : node;
}

} // namespace

namespace qs::cli {

TNodeItem& FindChannel(const std::string& wanted) {
  if (auto guid = TGuid::FromString(wanted)) {
    if (TNodeItem* node = Roots().FindNode(*guid)) {
      return *node;
    }
    throw Exception("no node has the GUID " + wanted);
  }
  std::vector<std::string> names;
  std::istringstream parts(wanted);
  for (std::string part; std::getline(parts, part, '/');) {
    names.push_back(part);
  }
  std::vector<TNodeItem*> found;
  Roots().ForEachRoot(root_set::kAll, [&](TFolder& root) {
    if (names.size() > 1) {
      if (TNodeItem* node = FindByPath(root, names)) {
        found.push_back(node);
      }
      return true;
    }
    if (root.Name == wanted) {
      found.push_back(&root);
    }
    root.ForEach(
        [&](TNodeItem& node) {
          if (node.Name == wanted) {
            found.push_back(&node);
          }
          return true;
        },
        true);
    return true;
  });
  if (found.empty()) {
    throw Exception("no channel named '" + wanted + "'");
  }
  if (found.size() > 1) {
    throw Exception("'" + wanted + "' names " + std::to_string(found.size()) +
                    " nodes; give its path (Folder/Channel) or its GUID");
  }
  return *found.front();
}

} // namespace qs::cli

namespace {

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
                       {"guid", item->Guid.ToString()}});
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
                                     "Folder/Channel or a GUID)",
                                     News});

} // namespace
