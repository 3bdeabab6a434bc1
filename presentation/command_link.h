// presentation/command_link.h: the command links of rendered pages. A page asks the program
// to act on a channel or an item with a link "qs://command/argument" (for example
// qs://set_read/{GUID}); the browser runs it instead of navigating.
//
// The item commands change the item through its own setters (which do nothing when the item
// already is as asked); the commands that need a window go to the ICommandLinkHost. Every
// failure inside a command is swallowed: a page cannot make the program fail.
#pragma once

#include "foundation/base/guid.h"

#include <optional>
#include <string>
#include <string_view>

namespace qs {

class TFolder;
class TModelRoots;
class TNewsItem;
class TNodeItem;

struct TCommandLink {
  std::string Command; // lower-cased
  std::string Argument;
};

// IsCommandLink: the address starts with "qs:" (as written; the check is case-sensitive).
bool IsCommandLink(std::string_view address);
// ParseCommandLink splits a command link after its first five characters ("qs://") at the
// first "/"; nullopt for an address that is not a command link.
std::optional<TCommandLink> ParseCommandLink(std::string_view address);

// ICommandLinkHost carries out the commands that need the window.
class ICommandLinkHost {
public:
  virtual ~ICommandLinkHost() = default;
  virtual void ShowNodePage(TNodeItem& node) = 0;       // "channel"
  virtual void OpenNodeProperties(TNodeItem& node) = 0; // "node_props"
  virtual void ShowFolderNews(TFolder& folder) = 0;     // "folder_newslist"
  virtual void CatchUp(TNodeItem& node) = 0;            // "catch_up"
  virtual void ShowNewspaper(TNodeItem& node) = 0;      // "newspaper"
  // AddDownload hands attachment number index (from 1) of the item to the download
  // manager; 0 means it was added.
  virtual int AddDownload(TNewsItem& item, int index) = 0; // "download_enclosure"
  // Play plays a local file; the host plays only files its download list knows.
  virtual void Play(const std::string& path) = 0; // "play"
};

// RunCommandLink runs the command on the nodes and items of the roots; an unknown command,
// an argument that is not a GUID or a GUID that is not found does nothing. True when the
// command was recognised.
bool RunCommandLink(const TCommandLink& link, TModelRoots& roots, ICommandLinkHost& host);

} // namespace qs
