// app/cli/cmd_import.cpp: "import FILE [--format opml|ocs|channels|text] [--folder PATH]",
// which reads a file into a new folder (named after the file, or the exported folder for a
// channel file) inside a Channels folder. Addresses already subscribed are skipped and named,
// so importing a file twice adds nothing the second time.
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"
#include "app/cli/exchange_format.h"
#include "app/cli/node_text.h"
#include "app/cli/tree_edit.h"

#include "feeds/news_feed_site.h"
#include "feeds/ocs.h"
#include "feeds/opml.h"
#include "foundation/base/atomic_file.h"
#include "foundation/base/exception.h"
#include "model/clock.h"
#include "model/model_roots.h"
#include "model/node_address.h"
#include "session/feed_subscriptions.h"
#include "storage/database.h"

#include <map>
#include <memory>
#include <ostream>

namespace {

using namespace qs;
using namespace qs::cli;

// FillFromDirectory makes a feed channel of every feed an OCS directory (or another
// directory document) offers.
void FillFromDirectory(TFolder& folder, const std::filesystem::path& file) {
  TOCS directory;
  if (!directory.LoadDirectory(ReadWholeFile(file))) {
    throw Exception(file.string() + " is no directory (OCS, OPML or service list)");
  }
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
      site->AddDate = ModelNow();
      folder.Children().Add(std::move(site));
    }
  }
}

// Subscriptions are the channels of Channels by kind and address.
using TSubscriptions = std::map<std::pair<std::string, std::string>, const TNodeItem*>;

TSubscriptions Subscriptions() {
  TSubscriptions known;
  Roots().Channels().ForEach(
      [&known](TNodeItem& node) {
        if (const std::string address = NodeAddress(node); !address.empty()) {
          known.emplace(std::make_pair(node.ClassIdent(), address), &node);
        }
        return true;
      },
      true);
  return known;
}

// DropSubscribed takes out of folder every channel whose address is already subscribed (or
// came earlier in the same file) and every folder that is left empty by it; true when the
// folder lost anything.
bool DropSubscribed(TFolder& folder, TSubscriptions& known, TCliContext& context) {
  bool lost = false;
  std::vector<TNodeItem*> drop;
  for (const auto& child : folder.Children()) {
    if (auto* inner = dynamic_cast<TFolder*>(child.get())) {
      if (DropSubscribed(*inner, known, context) && inner->Children().Count() == 0) {
        drop.push_back(inner);
      }
      continue;
    }
    const std::string address = NodeAddress(*child);
    if (address.empty()) {
      continue;
    }
    const auto [at, added] =
        known.emplace(std::make_pair(child->ClassIdent(), address), child.get());
    if (!added) {
      context.Out << "Already subscribed: " << at->second->Name << " "
                  << at->second->Guid.ToString() << "\n";
      drop.push_back(child.get());
    }
  }
  for (TNodeItem* node : drop) {
    folder.Children().Extract(node);
    lost = true;
  }
  return lost;
}

int Import(TCliContext& context, std::vector<std::string> args) {
  const std::string folderPath = TakeOption(args, "--folder");
  const std::string formatName = TakeOption(args, "--format");
  RejectUnknownOptions(args);
  if (args.size() != 1) {
    throw Exception("import takes one file");
  }
  const std::filesystem::path file = args[0];
  const TExchangeFormat format = ExchangeFormatOf(file, formatName);
  TCliSession session(context, TSessionAccess::ReadWrite);
  TDatabase& database = session->Database();
  TFolder* parent = FindFolder(Roots().Channels(), folderPath);
  if (parent == nullptr) {
    throw Exception("No folder \"" + folderPath + "\" in Channels");
  }

  // The file is read into a folder outside the trees; only what is new joins them.
  TFolder scratch;
  std::unique_ptr<TNodeItem> imported;
  TOpmlImportResult opml;
  switch (format) {
  case TExchangeFormat::Opml: {
    auto folder = std::make_unique<TFolder>();
    folder->Name = file.stem().string();
    opml = ImportOpml(*folder, file);
    imported = std::move(folder);
    break;
  }
  case TExchangeFormat::Ocs: {
    auto folder = std::make_unique<TFolder>();
    folder->Name = file.stem().string();
    FillFromDirectory(*folder, file);
    imported = std::move(folder);
    break;
  }
  case TExchangeFormat::Channels:
    database.ImportChannelFile(scratch, file);
    imported = scratch.Children().Extract(scratch.Children().At(0));
    break;
  case TExchangeFormat::Text:
    database.ImportTextList(scratch, file);
    imported = scratch.Children().Extract(scratch.Children().At(0));
    break;
  }
  auto& folder = dynamic_cast<TFolder&>(*imported);
  TSubscriptions known = Subscriptions();
  DropSubscribed(folder, known, context);
  int channels = 0;
  int folders = 0;
  folder.ForEach(
      [&](TNodeItem& node) {
        (dynamic_cast<TFolder*>(&node) != nullptr ? folders : channels)++;
        return true;
      },
      true);
  if (channels == 0) {
    context.Out << "Nothing new to import from " << file.string() << "\n";
    return 0;
  }

  TNodeItem& added = *parent->Children().Add(std::move(imported));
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
  SaveTree(database, Roots().Channels());

  context.Out << "Imported " << channels << (channels == 1 ? " channel" : " channels") << " and "
              << folders << (folders == 1 ? " folder" : " folders") << " into " << NodePath(added)
              << "\n";
  if (opml.Skipped > 0) {
    context.Out << opml.Skipped << " outlines of channel kinds this program lacks were skipped\n";
  }
  if (opml.GuidsDropped > 0) {
    context.Out << opml.GuidsDropped
                << " outlines named identities already in use and got new ones\n";
  }
  return 0;
}

const TCliCommandRegistration
    kImport({"import", "FILE [--format opml|ocs|channels|text] [--folder PATH]",
             "import OPML, an OCS directory, a channel file (.qsw) or a text list of addresses "
             "as a new folder in the Channels folder PATH; addresses already subscribed are "
             "skipped",
             Import});

} // namespace
