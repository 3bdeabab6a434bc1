// app/cli/cmd_mark.cpp: "mark CHANNEL --read|--unread|--flag|--unflag [ITEM...]", which
// changes the state of news items and saves it. CHANNEL is found as "news" finds it (a
// channel, a folder, a smart folder or a folder of views); ITEM is an item's GUID or message
// ID; without ITEMs every visible item of CHANNEL is changed.
#include "app/cli/channel_lookup.h"
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"

#include "storage/database.h"

#include <ostream>
#include <set>
#include <unordered_set>

namespace {

using namespace qs;
using namespace qs::cli;

enum class TMark { Read, Unread, Flag, Unflag };

TMark TakeMark(std::vector<std::string>& args) {
  const std::pair<const char*, TMark> marks[] = {{"--read", TMark::Read},
                                                 {"--unread", TMark::Unread},
                                                 {"--flag", TMark::Flag},
                                                 {"--unflag", TMark::Unflag}};
  std::vector<TMark> given;
  for (const auto& [flag, mark] : marks) {
    if (TakeFlag(args, flag)) {
      given.push_back(mark);
    }
  }
  if (given.size() != 1) {
    throw Exception("mark needs exactly one of --read, --unread, --flag, --unflag");
  }
  return given.front();
}

// Apply changes one item; false when it already was in that state.
bool Apply(TNewsItem& item, TMark mark) {
  switch (mark) {
  case TMark::Read:
  case TMark::Unread:
    if (item.IsRead() == (mark == TMark::Read)) {
      return false;
    }
    item.SetRead(mark == TMark::Read);
    return true;
  case TMark::Flag:
  case TMark::Unflag:
    if (item.IsFlagged() == (mark == TMark::Flag)) {
      return false;
    }
    item.SetFlagged(mark == TMark::Flag);
    return true;
  }
  return false;
}

int Mark(TCliContext& context, std::vector<std::string> args) {
  const TMark mark = TakeMark(args);
  RejectUnknownOptions(args);
  if (args.empty()) {
    throw Exception("mark needs a CHANNEL");
  }
  TCliSession session(context, TSessionAccess::ReadWrite);
  TDatabase& database = session->Database();
  TNodeItem& node = FindChannel(args[0]);
  const std::vector<std::string> wanted(args.begin() + 1, args.end());

  TNewsList news(false);
  node.CollectNews(news, nullptr);
  std::vector<TNewsItemPtr> chosen;
  std::unordered_set<const TNewsItem*> seen;
  std::set<std::string> found;
  for (const TNewsItemPtr& item : news.Items()) {
    if (!item->IsVisible() || !seen.insert(item.get()).second) {
      continue;
    }
    if (wanted.empty()) {
      chosen.push_back(item);
      continue;
    }
    for (const std::string& id : wanted) {
      const auto guid = TGuid::FromString(id);
      if ((guid && *guid == item->Guid) || (!item->MessageId.empty() && item->MessageId == id)) {
        chosen.push_back(item);
        found.insert(id);
        break;
      }
    }
  }
  // Nothing is changed when an item cannot be found: a typing error must not half-apply.
  for (const std::string& id : wanted) {
    if (found.count(id) == 0) {
      throw Exception("no visible item '" + id + "' in " + node.Name);
    }
  }

  int changed = 0;
  std::set<TNodeItem*> containers;
  for (const TNewsItemPtr& item : chosen) {
    if (Apply(*item, mark)) {
      ++changed;
      containers.insert(item->Container());
    }
  }
  for (TNodeItem* container : containers) {
    if (!database.SaveNodeFile(*container)) {
      throw Exception("the news of " + container->Name +
                      " could not be read completely; nothing was saved for it");
    }
  }
  context.Out << "Changed " << changed << " of " << chosen.size() << " items\n";
  return 0;
}

const TCliCommandRegistration kMark({"mark", "CHANNEL --read|--unread|--flag|--unflag [ITEM...]",
                                     "mark items of a channel, folder or view read, unread, "
                                     "flagged or unflagged (ITEM: a GUID or message ID) and save",
                                     Mark});

} // namespace
