// session/site_exchange.cpp: reading a file into a new folder of the Channels tree without
// what is already subscribed, and writing a folder in each exchange format.
#include "session/site_exchange.h"

#include "feeds/news_feed_site.h"
#include "feeds/ocs.h"
#include "feeds/ocs_writer.h"
#include "feeds/opml.h"
#include "foundation/base/atomic_file.h"
#include "foundation/base/exception.h"
#include "foundation/base/format.h"
#include "foundation/text/text_util.h"
#include "model/clock.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/node_address.h"
#include "session/application_session.h"
#include "session/feed_subscriptions.h"
#include "storage/database.h"

#include <map>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

namespace qs {
namespace {

struct TFormatName {
  TExchangeFormat Format;
  const char* Name;
  const char* Extensions[2];
};

constexpr TFormatName kFormats[] = {
    {TExchangeFormat::Opml, "opml", {".opml", ".xml"}},
    {TExchangeFormat::Ocs, "ocs", {".ocs", ".rdf"}},
    {TExchangeFormat::Channels, "channels", {".qsw", ".qsw"}},
    {TExchangeFormat::Text, "text", {".txt", ".txt"}},
};

// ReadDirectory makes a feed channel of every feed an OCS directory (or another directory
// document) offers, in a new folder named after the file.
std::unique_ptr<TFolder> ReadDirectory(const std::filesystem::path& file) {
  TOCS directory;
  if (!directory.LoadDirectory(ReadWholeFile(file))) {
    throw Exception(file.string() + " is no directory (OCS, OPML or service list)");
  }
  auto folder = std::make_unique<TFolder>();
  folder->Name = file.stem().string();
  for (const auto& entry : directory.Channels) {
    for (const auto& format : entry->Formats) {
      if (format->About.empty()) {
        continue;
      }
      auto site = std::make_unique<TNewsFeedSite>();
      site->Url = format->About;
      site->Title = entry->Title;
      site->Name = entry->Title.empty() ? format->About : entry->Title;
      site->Description = entry->Description;
      site->Link = entry->About;
      folder->Children().Add(std::move(site));
    }
  }
  return folder;
}

// ReadFolder reads the file into a new folder outside the trees.
std::unique_ptr<TFolder> ReadFolder(TDatabase& database, const std::filesystem::path& file,
                                    TExchangeFormat format, TFolderImport& result) {
  switch (format) {
  case TExchangeFormat::Opml: {
    auto folder = std::make_unique<TFolder>();
    folder->Name = file.stem().string();
    const TOpmlImportResult opml = ImportOpml(*folder, file);
    result.Skipped = opml.Skipped;
    result.GuidsDropped = opml.GuidsDropped;
    return folder;
  }
  case TExchangeFormat::Ocs:
    return ReadDirectory(file);
  case TExchangeFormat::Channels:
    return database.ReadChannelFile(file);
  case TExchangeFormat::Text:
    return TDatabase::ReadTextList(file);
  }
  throw Exception("Unsupported format");
}

// TSubscriptions are the channels known by kind and address.
using TSubscriptions = std::map<std::pair<std::string, std::string>, TSubscribedAgain>;

TSubscriptions Subscriptions() {
  TSubscriptions known;
  Roots().Channels().ForEach(
      [&known](TNodeItem& node) {
        if (const std::string address = NodeAddress(node); !address.empty()) {
          known.emplace(std::make_pair(node.ClassIdent(), address),
                        TSubscribedAgain{node.Name, node.Guid});
        }
        return true;
      },
      true);
  return known;
}

// DropSubscribed takes out of folder every channel whose address is already known (also
// from earlier in the same file) and every folder left empty by it; true when the folder
// lost anything.
bool DropSubscribed(TFolder& folder, TSubscriptions& known, TFolderImport& result) {
  std::vector<TNodeItem*> drop;
  for (const auto& child : folder.Children()) {
    if (auto* inner = dynamic_cast<TFolder*>(child.get())) {
      if (DropSubscribed(*inner, known, result) && inner->Children().Count() == 0) {
        drop.push_back(inner);
      }
      continue;
    }
    const std::string address = NodeAddress(*child);
    if (address.empty()) {
      continue;
    }
    const auto [at, added] = known.emplace(std::make_pair(child->ClassIdent(), address),
                                           TSubscribedAgain{child->Name, child->Guid});
    if (!added) {
      result.AlreadySubscribed.push_back(at->second);
      drop.push_back(child.get());
    }
  }
  for (TNodeItem* node : drop) {
    folder.Children().Extract(node);
  }
  return !drop.empty();
}

// Welcome readies the nodes of an imported folder, just added to its target, as new nodes
// of the trees.
void Welcome(TFolder& folder) {
  const TDateTime now = ModelNow();
  ForEachNode(folder, [now](TNodeItem& node) {
    if (node.Guid.IsNull()) {
      node.Guid = TGuid::NewGuid();
    }
    if (node.AddDate == 0) {
      node.AddDate = now;
    }
    if (dynamic_cast<TFolder*>(&node) == nullptr) {
      // Until its first update names it after the feed's title, a channel goes by its
      // address (an OPML outline of a channel never updated has no text).
      if (node.Name.empty()) {
        node.Name = NodeAddress(node);
      }
      KeepChecked(node);
    }
    node.FileName.clear();
    node.SetModified(true);
  });
}

TFolder& RootOf(TFolder& folder) {
  TFolder* root = &folder;
  while (root->Parent() != nullptr) {
    root = root->Parent();
  }
  return *root;
}

} // namespace

TExchangeFormat ExchangeFormatOf(const std::filesystem::path& file, const std::string& name) {
  if (!name.empty()) {
    for (const TFormatName& each : kFormats) {
      if (name == each.Name) {
        return each.Format;
      }
    }
    throw Exception("unknown format '" + name + "' (opml, ocs, channels or text)");
  }
  const std::string extension = file.extension().string();
  for (const TFormatName& each : kFormats) {
    for (const char* known : each.Extensions) {
      if (extension.size() == std::string_view(known).size() &&
          StartsWithNoCase(extension, known)) {
        return each.Format;
      }
    }
  }
  throw Exception("cannot tell the format of " + file.string() +
                  " from its name; give --format opml, ocs, channels or text");
}

const char* ExchangeFormatName(TExchangeFormat format) {
  for (const TFormatName& each : kFormats) {
    if (each.Format == format) {
      return each.Name;
    }
  }
  return "";
}

void ExportFolder(TApplicationSession& session, TFolder& folder, const std::filesystem::path& file,
                  TExchangeFormat format, bool full) {
  try {
    switch (format) {
    case TExchangeFormat::Opml:
      ExportOpml(folder, file, full);
      return;
    case TExchangeFormat::Ocs:
      ExportOcs(folder, file);
      return;
    case TExchangeFormat::Channels:
      session.Database().ExportChannelFile(folder, file);
      return;
    case TExchangeFormat::Text:
      session.Database().ExportTextList(folder, file);
      return;
    }
  } catch (const EFileError& failure) {
    // The writer names its temporary; the user knows the file they chose.
    throw Exception(Format("Cannot write file \"%s\". %s", file.c_str(),
                           std::generic_category().message(failure.Error).c_str()));
  }
  throw Exception("Unsupported format");
}

TFolderImport ImportFolder(TApplicationSession& session, TFolder& target,
                           const std::filesystem::path& file, TExchangeFormat format) {
  TFolderImport result;
  std::unique_ptr<TFolder> folder = ReadFolder(session.Database(), file, format, result);
  TSubscriptions known = Subscriptions();
  DropSubscribed(*folder, known, result);
  folder->ForEach(
      [&](TNodeItem& node) {
        (dynamic_cast<TFolder*>(&node) != nullptr ? result.Folders : result.Channels)++;
        return true;
      },
      true);
  if (result.Channels == 0) {
    result.Folders = 0;
    return result;
  }

  // Node files being written read their nodes on a worker thread.
  session.WaitForSaves();
  TFolder& added = *target.Children().Add(std::move(folder));
  try {
    Welcome(added);
    if (!session.Database().SaveTree(RootOf(target))) {
      throw Exception("The imported channels were not added: " +
                      session.Database().DatabaseFileOf(RootOf(target)).string() +
                      " could not be saved.");
    }
  } catch (...) {
    // Taken back out, with the node files the save wrote for them: the trees and the data
    // folder are as they were before the import.
    std::unique_ptr<TNodeItem> back = target.Children().Extract(&added);
    ForEachNode(added, [](TNodeItem& node) { node.DeleteFileOnFree = true; });
    throw;
  }
  result.Added = &added;
  return result;
}

} // namespace qs
