// feeds/opml.cpp: writing a folder's subtree as OPML and recreating folders and channels
// from an OPML file, with the registry of channel kinds that take part besides feeds.
#include "feeds/opml.h"

#include "foundation/base/atomic_file.h"
#include "foundation/base/exception.h"
#include "foundation/base/format.h"
#include "foundation/text/feed_date.h"
#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_writer.h"
#include "model/clock.h"
#include "model/folder.h"
#include "model/guids_in_use.h"
#include "model/kept_channel.h"
#include "model/model_roots.h"
#include "model/node_factory.h"
#include "model/site.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

namespace qs {
namespace {

constexpr const char* kFeedClass = "NewsFeedSite";
constexpr const char* kFolderClass = "Folder";

// The newsgroup and web page outlines start out as kept channels (model/kept_channel.h);
// the channel kinds replace these entries with their own when they register.
TOpmlChannelKind KeptNewsgroupKind() {
  // The getter yields an empty address for a node that is not a TKeptChannel, and the exporter
  // then leaves the attribute out. The setter does nothing for such a node.
  return {"nntp", "NNTPSite", "nntpUrl",
          [](const TNodeItem& node) {
            const auto* kept = dynamic_cast<const TKeptChannel*>(&node);
            return kept != nullptr ? kept->NewsgroupAddress() : std::string();
          },
          [](TNodeItem& node, const std::string& url) {
            if (auto* kept = dynamic_cast<TKeptChannel*>(&node))
              kept->SetNewsgroupAddress(url);
          }};
}

TOpmlChannelKind KeptWebPageKind() {
  return {"web", "HTTPSite", "htmlUrl",
          [](const TNodeItem& node) {
            // Web pages keep their address in TSite::Url, which is read and written directly.
            const auto* site = dynamic_cast<const TSite*>(&node);
            return site != nullptr ? site->Url : std::string();
          },
          [](TNodeItem& node, const std::string& url) {
            if (auto* site = dynamic_cast<TSite*>(&node))
              site->Url = url;
          }};
}

struct TKindRegistry {
  std::mutex Lock;
  // The registry starts with these two kinds. RegisterOpmlChannelKind swaps one out when a kind
  // with the same Type ("nntp" or "web") is registered.
  std::vector<TOpmlChannelKind> Kinds{KeptNewsgroupKind(), KeptWebPageKind()};
};

// CreateChannel makes a node of the class registered for ident; a kind not built yet becomes
// a kept channel even when its ident was not registered.
std::unique_ptr<TNodeItem> CreateChannel(const std::string& ident) {
  // The node factory is asked first. A kept channel is made only when the factory has no class for
  // the ident and the ident is among KeptChannelIdents. Any other ident yields null, which
  // ImportOutline counts as skipped.
  std::unique_ptr<TNodeItem> node = CreateNode(ident);
  if (node == nullptr) {
    const auto& kept = KeptChannelIdents();
    if (std::find(kept.begin(), kept.end(), ident) != kept.end())
      node = std::make_unique<TKeptChannel>(ident);
  }
  return node;
}

TKindRegistry& KindRegistry() {
  // As a function-local static, the registry is built on first call, and C++ makes that
  // initialization thread-safe.
  static TKindRegistry registry;
  return registry;
}

std::vector<TOpmlChannelKind> ChannelKinds() {
  TKindRegistry& registry = KindRegistry();
  std::lock_guard guard(registry.Lock);
  // A copy is returned under the lock, so exporters and importers walk their own list without
  // holding the lock. A kind registered meanwhile affects only later ones.
  return registry.Kinds;
}

// ---- Export ----

class TOpmlExporter {
public:
  // The kinds are copied once, so one export sees one unchanging list.
  explicit TOpmlExporter(bool full) : fFull(full), fKinds(ChannelKinds()) {}

  std::string Write(const TFolder& folder) {
    fWriter.StartDocument();
    fWriter.StartElement("opml", {{"version", "1.0"}});
    fWriter.StartElement("head");
    fWriter.StartElement("dateCreated");
    // The export time is written here; ImportOpmlText reads it back into the target folder's
    // LastReadDate.
    fWriter.Characters(FormatIso8601(ModelNow()));
    fWriter.EndElement();
    fWriter.EndElement();
    fWriter.StartElement("body");
    WriteChildren(folder);
    fWriter.EndElement();
    fWriter.EndElement();
    fWriter.EndDocument();
    return fWriter.Output();
  }

private:
  void WriteChildren(const TFolder& folder) {
    for (const auto& child : folder.Children())
      WriteNode(*child);
  }

  void WriteNode(const TNodeItem& node) {
    // A folder becomes an outline with no type and no address, which ImportOutline turns back into
    // a folder.
    if (const auto* folder = dynamic_cast<const TFolder*>(&node)) {
      std::vector<TXmlAttribute> attributes;
      Add(attributes, "text", folder->Name);
      AddGuid(attributes, node);
      fWriter.StartElement("outline", attributes);
      WriteChildren(*folder);
      fWriter.EndElement();
      return;
    }
    const auto* site = dynamic_cast<const TSite*>(&node);
    if (site != nullptr && node.ClassIdent() == kFeedClass) {
      // type="rss" is always written, so even a feed without an address is recreated as a feed on
      // import. The text attribute holds the site's Title.
      std::vector<TXmlAttribute> attributes{{"type", "rss"}};
      Add(attributes, "text", site->Title);
      Add(attributes, "description", site->Description);
      Add(attributes, "xmlUrl", site->Url);
      Add(attributes, "htmlUrl", site->Link);
      AddGuid(attributes, node);
      WriteEmpty(attributes);
      return;
    }
    // Outside full export only folders and feeds are written. In full export, channels whose class
    // matches no registered kind still leave no outline.
    if (!fFull)
      return;
    for (const TOpmlChannelKind& kind : fKinds) {
      if (node.ClassIdent() != kind.ClassIdent)
        continue;
      std::vector<TXmlAttribute> attributes{{"type", kind.Type}};
      Add(attributes, "text", node.Name);
      // A kind without a getter gives an empty address, which Add then leaves out.
      Add(attributes, kind.UrlAttribute, kind.GetUrl ? kind.GetUrl(node) : std::string());
      AddGuid(attributes, node);
      WriteEmpty(attributes);
      return;
    }
  }

  static void Add(std::vector<TXmlAttribute>& attributes, const std::string& name,
                  const std::string& value) {
    // Empty values are left out, so on import an empty attribute reads the same as an absent one.
    if (!value.empty())
      attributes.push_back({name, value});
  }

  void AddGuid(std::vector<TXmlAttribute>& attributes, const TNodeItem& node) const {
    // GUIDs are written only in full export, which lets an import restore node identities.
    if (fFull)
      attributes.push_back({"guid", node.Guid.ToString()});
  }

  void WriteEmpty(const std::vector<TXmlAttribute>& attributes) {
    fWriter.StartElement("outline", attributes);
    fWriter.EndElement();
  }

  bool fFull;
  std::vector<TOpmlChannelKind> fKinds;
  TXmlWriter fWriter;
};

// ---- Import ----

// Import paths and attribute names are matched with their exact case and without namespace.
bool IsPlainElement(TXmlNode node, std::string_view name) {
  return node.Type() == TXmlNodeType::Element && node.NamespaceUri().empty() && node.Name() == name;
}

std::vector<TXmlNode> PlainChildren(TXmlNode parent, std::string_view name) {
  std::vector<TXmlNode> found;
  for (TXmlNode child : parent.Children()) {
    if (IsPlainElement(child, name))
      found.push_back(child);
  }
  return found;
}

std::optional<std::string> PlainAttribute(TXmlNode element, std::string_view name) {
  for (TXmlNode attribute : element.Attributes()) {
    if (attribute.NamespaceUri().empty() && attribute.Name() == name)
      return attribute.Text();
  }
  return std::nullopt;
}

// TGuidRegister knows the GUIDs an imported node must not take.
class TGuidRegister {
public:
  // Subscribe: the nodes of the channel trees, the deleted nodes (whose node files are
  // removed at exit) and the target's own tree, which is usually not yet part of the trees.
  TGuidRegister(TFolder& target, TOpmlImportMode mode) {
    // In Mirror mode the set starts empty, so GUIDs from the file are taken as they are and only a
    // repeat within the same file is refused.
    if (mode == TOpmlImportMode::Mirror)
      return;
    fUsed = GuidsInUse();
    TNodeItem* top = &target;
    // Walks up to the root of the target's tree so that every node in it, not only those in the
    // target's subtree, is reserved.
    while (top->Parent() != nullptr)
      top = top->Parent();
    AddTree(*top);
  }

  // Claim is true when the GUID was free, and from now on it is taken.
  bool Claim(const TGuid& guid) { return fUsed.insert(guid).second; }

private:
  void AddTree(TNodeItem& node) {
    fUsed.insert(node.Guid);
    if (auto* folder = dynamic_cast<TFolder*>(&node)) {
      folder->ForEach(
          [&](TNodeItem& child) {
            fUsed.insert(child.Guid);
            return true;
          },
          true);
    }
  }

  std::unordered_set<TGuid> fUsed;
};

class TOpmlImporter {
public:
  TOpmlImporter(TFolder& target, TOpmlImportMode mode)
      : fGuids(target, mode), fKinds(ChannelKinds()) {}

  void ImportOutline(TXmlNode outline, TFolder& into) {
    // Attribute names are matched with exact case, so a lower-case "xmlurl" is not seen here.
    const std::string type = PlainAttribute(outline, "type").value_or("");
    // "text" wins over "title", and "link" over "xmlUrl", whatever their order in the element.
    const std::string title =
        PlainAttribute(outline, "text").value_or(PlainAttribute(outline, "title").value_or(""));
    const std::string feedUrl =
        PlainAttribute(outline, "link").value_or(PlainAttribute(outline, "xmlUrl").value_or(""));

    TFolder* childTarget = &into;
    std::unique_ptr<TNodeItem> node;
    // A feed address or type "rss" wins over a registered kind, so type="web" with an xmlUrl
    // becomes a feed. A type that matches no kind, or no type at all, makes a folder.
    if (type == "rss" || !feedUrl.empty()) {
      node = CreateNode(kFeedClass);
      if (auto* site = dynamic_cast<TSite*>(node.get())) {
        site->Title = title;
        site->Description = PlainAttribute(outline, "description").value_or("");
        site->Link = PlainAttribute(outline, "htmlUrl").value_or("");
        site->Url = feedUrl;
      } else {
        // If the factory gives no TSite, the node is dropped and counted as skipped below.
        node.reset();
      }
    } else if (const TOpmlChannelKind* kind = FindKind(type)) {
      node = CreateChannel(kind->ClassIdent);
      if (auto* site = dynamic_cast<TSite*>(node.get())) {
        site->Title = title;
        // The address comes from the attribute the kind names, such as nntpUrl for the newsgroup
        // kind.
        if (kind->SetUrl)
          kind->SetUrl(*site, PlainAttribute(outline, kind->UrlAttribute).value_or(""));
      } else {
        node.reset();
      }
    } else {
      node = CreateNode(kFolderClass);
      childTarget = dynamic_cast<TFolder*>(node.get());
      if (childTarget == nullptr)
        node.reset();
    }

    if (node == nullptr) {
      ++Result.Skipped;
      // Children of a skipped outline are imported into the parent, so an outline that cannot be
      // built does not lose what is nested in it.
      childTarget = &into;
    } else {
      node->Name = title;
      node->AddDate = ModelNow();
      // Without a usable guid attribute, the node keeps the GUID it was created with.
      TakeGuid(*node, PlainAttribute(outline, "guid").value_or(""));
      // Only the folder branch changes childTarget, so this comparison tells folders from
      // channels.
      if (childTarget != &into)
        ++Result.Folders;
      else
        ++Result.Channels;
      // childTarget still points at the new folder after the move, because the unique_ptr hands
      // over the same object.
      into.Children().Add(std::move(node));
    }
    // Outlines nested under a channel land beside it. The parser refuses documents nested
    // deeper than a few hundred levels, which bounds this recursion.
    for (TXmlNode child : PlainChildren(outline, "outline"))
      ImportOutline(child, *childTarget);
  }

  TOpmlImportResult Result;

private:
  // Returns the first kind whose Type matches exactly; registration keeps Types unique.
  const TOpmlChannelKind* FindKind(const std::string& type) const {
    for (const TOpmlChannelKind& kind : fKinds) {
      if (kind.Type == type)
        return &kind;
    }
    return nullptr;
  }

  void TakeGuid(TNodeItem& node, const std::string& text) {
    const std::optional<TGuid> guid = TGuid::FromString(text);
    // An unparsable or null GUID is ignored and not counted.
    if (!guid || guid->IsNull())
      return;
    // For example, with two outlines carrying the same guid in one file, the first claims it, the
    // second keeps its own GUID, and GuidsDropped becomes 1.
    if (fGuids.Claim(*guid))
      node.Guid = *guid;
    else
      ++Result.GuidsDropped;
  }

  TGuidRegister fGuids;
  std::vector<TOpmlChannelKind> fKinds;
};

} // namespace

void RegisterOpmlChannelKind(TOpmlChannelKind kind) {
  TKindRegistry& registry = KindRegistry();
  std::lock_guard guard(registry.Lock);
  // A kind with a Type already present replaces that entry in place, keeping its position;
  // otherwise it is appended.
  for (TOpmlChannelKind& existing : registry.Kinds) {
    if (existing.Type == kind.Type) {
      existing = std::move(kind);
      return;
    }
  }
  registry.Kinds.push_back(std::move(kind));
}

std::string WriteOpml(const TFolder& folder, bool full) {
  return TOpmlExporter(full).Write(folder);
}

void ExportOpml(const TFolder& folder, const std::filesystem::path& fileName, bool full) {
  WriteFileAtomically(fileName, WriteOpml(folder, full), kExportWrite);
}

TOpmlImportResult ImportOpmlText(TFolder& folder, std::string_view bytes,
                                 const std::string& fileName, TOpmlImportMode mode) {
  TXmlDocument document;
  if (!document.Load(bytes)) {
    const TXmlParseError& error = document.ParseError();
    // The message carries the file name, the parser's reason and its line and column.
    throw Exception(Format("Error loading file: '%s'\r\n\r\n%s\r\nError at line: %d, col: "
                           "%d\r\nSource: %s",
                           fileName.c_str(), error.Reason.c_str(), error.Line, error.LinePosition,
                           error.SourceText.c_str()));
  }
  const TXmlNode root = document.DocumentElement();
  // Any other document would give an empty folder that looks like a successful import.
  if (!IsPlainElement(root, "opml"))
    throw Exception(Format("The file '%s' is not an OPML file.", fileName.c_str()));

  // Nodes are built in a staging folder and handed over at the end, so that an error
  // halfway leaves the target as it was.
  TOpmlImporter importer(folder, mode);
  TFolder staging;
  // Every body element is read in order, and only its direct outline children start trees.
  for (TXmlNode body : PlainChildren(root, "body")) {
    for (TXmlNode outline : PlainChildren(body, "outline"))
      importer.ImportOutline(outline, staging);
  }
  // Taking the first child each time moves all of them in their original order.
  while (staging.Children().Count() > 0)
    folder.Children().Add(staging.Children().Extract(staging.Children().At(0)));
  const std::vector<TXmlNode> heads = PlainChildren(root, "head");
  // Only the first head and its first dateCreated are used. Without them, LastReadDate is left as
  // it was.
  if (!heads.empty()) {
    const std::vector<TXmlNode> created = PlainChildren(heads.front(), "dateCreated");
    if (!created.empty())
      folder.LastReadDate = FeedDateParse(created.front().Text(), false);
  }
  return importer.Result;
}

TFolder* FindFolder(TFolder& root, std::string_view path) {
  TFolder* folder = &root;
  size_t start = 0;
  // Both "/" and "\\" separate names, and empty names are skipped, so "/News//Tech/" goes root,
  // News, Tech, and an empty path returns root. The <= lets the last name be read; a trailing
  // separator moves start past the end and ends the loop.
  while (folder != nullptr && start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos)
      end = path.size();
    const std::string_view name = path.substr(start, end - start);
    start = end + 1;
    if (name.empty())
      continue;
    TFolder* next = nullptr;
    for (const auto& child : folder->Children()) {
      auto* candidate = dynamic_cast<TFolder*>(child.get());
      if (candidate != nullptr && candidate->Name == name) {
        next = candidate;
        break;
      }
    }
    // A missing name leaves folder null, which stops the loop and is returned. Only the first
    // child folder whose name matches exactly is followed.
    folder = next;
  }
  return folder;
}

TOpmlImportResult ImportOpml(TFolder& folder, const std::filesystem::path& fileName,
                             TOpmlImportMode mode) {
  // fileName.string() is the name that error messages show.
  return ImportOpmlText(folder, ReadWholeFile(fileName), fileName.string(), mode);
}

} // namespace qs
