// session/site_exchange.h: import and export of a Channels folder as a file, the one way both
// front ends exchange subscriptions (the command line's import and export, the desktop's
// File > Import Folder... and Export Folder...): OPML, an OCS directory, a channel file (.qsw,
// every property and news item) or a plain text list of feed addresses.
//
// An import reads the file into a new folder outside the trees, drops the channels whose
// addresses are already subscribed, and only then adds the folder to its target and saves
// the tree: a file that cannot be read, or a tree file that cannot be saved, leaves the trees
// and the data folder as they were. An export replaces its target only with a complete file.
#pragma once

#include "foundation/base/guid.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qs {

class TApplicationSession;
class TFolder;

enum class TExchangeFormat { Opml, Ocs, Channels, Text };

// ExchangeFormatOf is the format named by `name` (opml, ocs, channels, text) or, when that
// is empty, the one the file's extension implies (.opml .xml, .ocs .rdf, .qsw, .txt); raises
// Exception when neither tells.
TExchangeFormat ExchangeFormatOf(const std::filesystem::path& file, const std::string& name);

// ExchangeFormatName is the name of a format (opml, ocs, channels, text).
const char* ExchangeFormatName(TExchangeFormat format);

// ExportFolder writes the folder's subtree as file; full adds every node's GUID and the
// newsgroup and web page channels to OPML (the other formats have no such choice). The data
// folder is only read (a read-only session exports as well). Raises Exception ("Cannot write
// file "<file>". <reason>") when the file cannot be written, an existing file then left as it
// was and no temporary left behind.
void ExportFolder(TApplicationSession& session, TFolder& folder, const std::filesystem::path& file,
                  TExchangeFormat format, bool full = false);

// TSubscribedAgain is a channel that an imported file named again: the channel already
// subscribed (or named earlier in the same file).
struct TSubscribedAgain {
  std::string Name;
  TGuid Guid;
};

// TFolderImport is what an import did.
struct TFolderImport {
  // Added is the new folder inside the target; null when the file held nothing new, in
  // which case nothing was added or written.
  TFolder* Added = nullptr;
  // Channels and Folders count the nodes added below Added.
  int Channels = 0;
  int Folders = 0;
  // AlreadySubscribed are the channels of the file left out, in the file's order.
  std::vector<TSubscribedAgain> AlreadySubscribed;
  // Skipped and GuidsDropped are those of the OPML reader (TOpmlImportResult).
  int Skipped = 0;
  int GuidsDropped = 0;
};

// ImportFolder reads file into a new folder inside target (a folder of the Channels tree),
// named after the file (a channel file brings the name of the folder it was exported from).
// Channels whose kind and address are already subscribed, or came earlier in the file, are
// left out, and so are folders left empty by that. The new nodes get GUIDs of their own
// where needed, the time of the import as their add date, their address as their name until
// their first update, and a schedule that checks them; their node files and then the tree
// file are written. Raises Exception (nothing added, nothing written) when the file cannot
// be read or the tree cannot be saved.
TFolderImport ImportFolder(TApplicationSession& session, TFolder& target,
                           const std::filesystem::path& file, TExchangeFormat format);

} // namespace qs
