// feeds/opml.h: OPML export of a folder of the channel tree and OPML import into a folder,
// used by the main window's Export and Import commands and by subscription synchronisation.
//
// An exported file looks like this (attributes appear only when their value is not empty;
// guid, and the newsgroup and web page outlines, only in a full export):
//
//   <?xml version="1.0" encoding="UTF-8" standalone="yes"?>
//   <opml version="1.0">
//     <head><dateCreated>2024-05-01T10:00:00+02:00</dateCreated></head>
//     <body>
//       <outline text="Folder" guid="{...}">
//         <outline type="rss" text="TITLE" description="DESC" xmlUrl="URL" htmlUrl="LINK"/>
//         <outline type="nntp" text="Name" nntpUrl="news://host/group"/>
//         <outline type="web" text="Name" htmlUrl="http://watched.page/"/>
//       </outline>
//     </body>
//   </opml>
//
// Import reads "/opml/body/outline" with exact-case names and recreates folders and
// channels through the node factory; the feed channel is "NewsFeedSite". Newsgroup ("nntp")
// and web page ("web") outlines become kept channels (model/kept_channel.h) until their
// channel kinds register a TOpmlChannelKind of their own.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qs {

class TFolder;
class TNodeItem;

// TOpmlChannelKind tells export and import how a channel kind of a higher layer (newsgroups,
// watched web pages) appears as an outline: its type, its node class and the attribute that
// carries its address. Such channels are written by a full export only.
struct TOpmlChannelKind {
  std::string Type;         // the outline's type attribute, compared exactly ("nntp")
  std::string ClassIdent;   // the node class created on import and matched on export
  std::string UrlAttribute; // the attribute that holds the address ("nntpUrl")
  std::function<std::string(const TNodeItem& node)> GetUrl;
  std::function<void(TNodeItem& node, const std::string& url)> SetUrl;
};

// RegisterOpmlChannelKind adds a kind (a later one with the same Type replaces the earlier).
// Channel kinds register at start-up, before any import or export runs.
void RegisterOpmlChannelKind(TOpmlChannelKind kind);

// WriteOpml is the OPML text of the folder's subtree (see the example above); full also
// writes every node's GUID and the newsgroup and web page channels. dateCreated is the
// model's current time.
std::string WriteOpml(const TFolder& folder, bool full);

// ExportOpml saves WriteOpml's text as fileName, replacing an existing file only once the
// new one is complete. Raises qs::Exception when the file cannot be written (also when its
// folder does not exist: none is created).
void ExportOpml(const TFolder& folder, const std::filesystem::path& fileName, bool full);

// TOpmlImportResult counts what an import created.
struct TOpmlImportResult {
  int Folders = 0;
  int Channels = 0;
  // Skipped: outlines of a channel kind this program does not have (their nested outlines
  // are still imported).
  int Skipped = 0;
  // GuidsDropped: outlines whose guid was not kept (see TOpmlImportMode); such a node gets
  // a GUID of its own when it is first saved.
  int GuidsDropped = 0;
};

// TOpmlImportMode says where the imported nodes are going, which decides whether a node may
// take a GUID that a node of the channel trees already has.
enum class TOpmlImportMode {
  // Subscribe: the nodes join the channel trees (the Import command). A guid is kept only
  // when no node of the trees, of the deleted nodes or of the target's own tree uses it,
  // since two nodes with one GUID would share one node file.
  Subscribe,
  // Mirror: the nodes form a copy of another installation's tree that is only compared
  // with the local one (synchronisation), so guids equal to local nodes are kept to pair
  // the two trees up. Only a guid repeated within the file is dropped.
  Mirror,
};

// ImportOpml reads an OPML file into folder (normally new and empty). The folder's
// LastReadDate becomes the file's dateCreated. New nodes are stamped as added now. A file
// that cannot be read raises qs::Exception with the file error; a document that is not
// well-formed raises "Error loading file: '<name>'\r\n\r\n<reason>\r\nError at line: <n>,
// col: <n>\r\nSource: <text>"; a well-formed document whose root is not "opml" raises "The
// file '<name>' is not an OPML file.". No node is created when an error is raised.
TOpmlImportResult ImportOpml(TFolder& folder, const std::filesystem::path& fileName,
                             TOpmlImportMode mode = TOpmlImportMode::Subscribe);

// ImportOpmlText is ImportOpml on a document already read into memory; fileName only
// names it in the error message.
TOpmlImportResult ImportOpmlText(TFolder& folder, std::string_view bytes,
                                 const std::string& fileName,
                                 TOpmlImportMode mode = TOpmlImportMode::Subscribe);

// FindFolder is the folder that a path of folder names separated by "/" or "\" leads to from
// root (an empty path is root itself), so that a command can name where an import goes or
// what an export writes. Names compare exactly; of two folders with one name the first is
// taken. Null when a step names no child folder.
TFolder* FindFolder(TFolder& root, std::string_view path);

} // namespace qs
