// presentation/command_link.cpp: splitting command links and running their commands.
#include "presentation/command_link.h"

#include "foundation/text/url_coding.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "model/news_item.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>

namespace qs {
namespace {

// TSwitch is a set_/reset_/toggle_ family: how to read and to change one state of an item.
struct TSwitch {
  // Name is the part of the command after "set_", "reset_" or "toggle_".
  std::string_view Name;
  std::function<bool(const TNewsItem&)> Get;
  std::function<void(TNewsItem&, bool)> Set;
};

// An item without a container only has its flag changed; no row is told about it.
void SetDeleted(TNewsItem& item, bool on) {
  // The mark is reported also when it was already as asked (the list redraws the row).
  item.SetFlag(news_flag::kDeleted, on);
  if (TNewsContainer* container = item.Container()) {
    container->NewsChanged(item);
  }
}

const std::vector<TSwitch>& Switches() {
  // A function-local static, so the table is built once on the first call and shared by every
  // later call.
  static const std::vector<TSwitch> switches = {
      {"read", &TNewsItem::IsRead, &TNewsItem::SetRead},
      {"flag", &TNewsItem::IsFlagged, &TNewsItem::SetFlagged},
      {"download", &TNewsItem::IsOffline, &TNewsItem::SetOffline},
      {"watch", &TNewsItem::IsWatched, &TNewsItem::SetWatched},
      {"delete", &TNewsItem::IsDeleted, &SetDeleted},
  };
  return switches;
}

// An argument that does not parse as a GUID returns nullptr without searching the roots.
TNodeItem* FindNode(TModelRoots& roots, const std::string& argument) {
  const std::optional<TGuid> guid = TGuid::FromString(argument);
  return guid ? roots.FindNode(*guid) : nullptr;
}

TNewsItemPtr FindItem(TModelRoots& roots, std::string_view argument) {
  const std::optional<TGuid> guid = TGuid::FromString(argument);
  return guid ? roots.FindNews(*guid) : nullptr;
}

// A command matches when its length equals prefix plus name and it starts and ends with them. For
// example, "set_unread" starts with "set_" and ends with "read", but its 10 characters are not 4
// plus 4, so it is rejected. A match returns true even when the item is not found.
bool RunSwitch(const TCommandLink& link, TModelRoots& roots) {
  for (const TSwitch& state : Switches()) {
    for (const std::string_view verb : {"set_", "reset_", "toggle_"}) {
      if (link.Command.size() != verb.size() + state.Name.size() ||
          !link.Command.starts_with(verb) || !link.Command.ends_with(state.Name)) {
        continue;
      }
      if (const TNewsItemPtr item = FindItem(roots, link.Argument)) {
        // "toggle_" reads the current state through Get and sets its opposite.
        const bool on = verb == "set_" ? true : verb == "reset_" ? false : !state.Get(*item);
        state.Set(*item, on);
      }
      return true;
    }
  }
  return false;
}

// The argument is "GUID#index", split at the first '#'. The digits after it must be the whole
// rest: "#2x" is rejected.
void DownloadEnclosure(const std::string& argument, TModelRoots& roots, ICommandLinkHost& host) {
  const size_t hash = argument.find('#');
  if (hash == std::string::npos) {
    return;
  }
  int index = 0;
  const std::string_view number = std::string_view(argument).substr(hash + 1);
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), index);
  if (error != std::errc() || end != number.data() + number.size()) {
    return;
  }
  const TNewsItemPtr item = FindItem(roots, std::string_view(argument).substr(0, hash));
  // The index counts from 1. With 3 attachments, index 3 is taken and 0 or 4 is ignored.
  if (item == nullptr || index < 1 || static_cast<size_t>(index) > item->Attachments.size()) {
    return;
  }
  // Only a result of 0 (added) marks the item's attachments as queued.
  if (host.AddDownload(*item, index) == 0) {
    item->SetAttachmentsQueued(true);
  }
}

} // namespace

bool IsCommandLink(std::string_view address) {
  return address.starts_with("qs:");
}

std::optional<TCommandLink> ParseCommandLink(std::string_view address) {
  if (!IsCommandLink(address)) {
    return std::nullopt;
  }
  // The five characters after the start are skipped without being checked. "qs:" alone, or any
  // address of at most five characters, gives an empty command.
  const std::string_view rest = address.size() > 5 ? address.substr(5) : std::string_view();
  const size_t slash = rest.find('/');
  TCommandLink link;
  // With no slash, substr(0, npos) takes the whole rest as the command and the argument stays
  // empty.
  link.Command = std::string(rest.substr(0, slash));
  // Casting to unsigned char keeps tolower defined for bytes above 127. Only the command is
  // lower-cased; the argument is percent-decoded instead.
  std::transform(link.Command.begin(), link.Command.end(), link.Command.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (slash != std::string_view::npos) {
    link.Argument = PercentDecode(rest.substr(slash + 1));
  }
  return link;
}

bool RunCommandLink(const TCommandLink& link, TModelRoots& roots, ICommandLinkHost& host) {
  try {
    if (RunSwitch(link, roots)) {
      return true;
    }
    const std::string& command = link.Command;
    // This command asks the item's container to fetch its attachments, passing 0 as the index.
    // Here any result of 0 or more counts as queued, unlike AddDownload, where only 0 means added.
    if (command == "download_enclosures") {
      if (const TNewsItemPtr item = FindItem(roots, link.Argument)) {
        TNewsContainer* container = item->Container();
        if (container != nullptr && !item->Attachments.empty() &&
            container->DownloadAttachments(*item, 0) >= 0) {
          item->SetAttachmentsQueued(true);
        }
      }
      return true;
    }
    if (command == "download_enclosure") {
      DownloadEnclosure(link.Argument, roots, host);
      return true;
    }
    if (command == "play") {
      const std::string path = FileUrlToPath(link.Argument);
      // When the link's address does not convert to a path, nothing is played.
      if (!path.empty()) {
        host.Play(path);
      }
      return true;
    }
    if (command == "download") {
      return true; // recognised, and nothing to do
    }
    using TNodeCommand = void (ICommandLinkHost::*)(TNodeItem&);
    // Each entry pairs a command with the host member it calls on the node named by the GUID
    // argument.
    static const std::pair<std::string_view, TNodeCommand> kNodeCommands[] = {
        {"channel", &ICommandLinkHost::ShowNodePage},
        {"node_props", &ICommandLinkHost::OpenNodeProperties},
        {"catch_up", &ICommandLinkHost::CatchUp},
        {"newspaper", &ICommandLinkHost::ShowNewspaper},
    };
    for (const auto& [name, run] : kNodeCommands) {
      if (command == name) {
        if (TNodeItem* node = FindNode(roots, link.Argument)) {
          (host.*run)(*node);
        }
        return true;
      }
    }
    if (command == "folder_newslist") {
      // dynamic_cast of a null pointer yields null, so both an unknown GUID and a node that is not
      // a folder do nothing.
      if (auto* folder = dynamic_cast<TFolder*>(FindNode(roots, link.Argument))) {
        host.ShowFolderNews(*folder);
      }
      return true;
    }
  } catch (...) {
    // A command link never fails the page that holds it.
    return true;
  }
  // Reached only by unrecognised commands. Every recognised one returns true, even when it found
  // nothing to act on.
  return false;
}

} // namespace qs
