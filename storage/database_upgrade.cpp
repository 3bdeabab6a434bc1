// storage/database_upgrade.cpp: the upgrade of files written by older versions: texts to
// UTF-8, inherited schedules, fresh item GUIDs, the companion files, the "My Views" defaults
// and the conversion of the old search channels into smart folders.
#include "storage/database.h"

#include "foundation/base/ansi_code_page.h"
#include "foundation/base/date_time.h"
#include "foundation/base/format.h"
#include "model/news_container.h"
#include "model/smart_folder.h"

#include <system_error>

namespace qs {
namespace {

// kNewsgroupIdent is the class ident of newsgroup channels, whose item titles and authors
// are kept undecoded beside their decoding.
constexpr const char* kNewsgroupIdent = "NNTPSite";

// Builds a detached folder with the given name and expanded state; the caller adds it to a tree,
// as AddMyViews and ConvertSearched do.
std::unique_ptr<TFolder> MakeFolder(const std::string& name, bool expanded) {
  auto folder = std::make_unique<TFolder>();
  folder->Name = name;
  folder->Expanded = expanded;
  return folder;
}

// MarkFilesForDeletion makes a node and every node below it delete its node file when it
// is freed.
void MarkFilesForDeletion(TNodeItem& node) {
  // A folder's nodes are reached through ForEachNode; any other node is marked on its own.
  if (auto* folder = dynamic_cast<TFolder*>(&node)) {
    ForEachNode(*folder, [](TNodeItem& each) { each.DeleteFileOnFree = true; });
  } else {
    node.DeleteFileOnFree = true;
  }
}

} // namespace

// Empty texts come back unchanged without reaching the hook. Otherwise the DecodeText hook, when
// set, decodes by the channel's encoding; without it the text is read as 8-bit in the fixed code
// page and the encoding is ignored.
std::string TDatabase::Decode(const std::string& encoding, const std::string& text) const {
  if (text.empty()) {
    return text;
  }
  return fHooks.DecodeText ? fHooks.DecodeText(encoding, text) : AnsiToUtf8(text);
}

// Upgrades a tree read at `version`, in place. Example: a 1.5 file passes AtMost(1, 7) but not
// AtMost(1, 4), so it gets ConvertTree without ConvertTexts. A 1.8 file gets only the news GUID
// fill and the saves.
void TDatabase::RunUpgrades(TFolder& root, const std::filesystem::path& path,
                            TDatabaseVersion version, bool importing) {
  if (version.Major != 1 || !version.AtMost(1, 8)) {
    return;
  }
  // The update dialog is asked at most once per database object, and never for an import. The flag
  // is set before the call, so a cancel raises EUpdateCancelled before anything is changed and is
  // not asked again.
  if (!importing && !fUpdateDialogShown) {
    fUpdateDialogShown = true;
    if (fHooks.UpdateDialog && !fHooks.UpdateDialog()) {
      throw EUpdateCancelled();
    }
  }
  // True only when the channels root itself is upgraded from disk. It gates the companion files,
  // which follow the channels.
  const bool channels = !importing && &root == &Roots().Channels();
  if (version.AtMost(1, 7)) {
    if (version.AtMost(1, 4)) {
      // Texts go first. Newsgroup titles and authors stay undecoded here, so ConvertTree still
      // finds the raw bytes it keeps aside.
      ConvertTexts(root);
    }
    ConvertTree(root);
    if (!importing) {
      SaveDatabase(root, path, false, true);
    }
    if (channels) {
      UpgradeCompanions();
    }
    // A finished tree conversion clears the pending flag; ConvertSearched saves and restores it
    // around its own read.
    fConversionPending = false;
  }
  // Fills only items that have no GUID. For 1.7 and older, ConvertTree has just given every item a
  // new GUID, so this finds none there.
  ForEachNode(root, [](TNodeItem& node) {
    if (auto* container = dynamic_cast<TNewsContainer*>(&node)) {
      for (const TNewsItemPtr& item : container->News().Items()) {
        if (item->Guid.IsNull()) {
          item->Guid = TGuid::NewGuid();
        }
      }
    }
  });
  if (importing) {
    return;
  }
  // Saved so that the filled GUIDs reach disk. For 1.7 and older this is the second save of the
  // tree.
  SaveDatabase(root, path, false, true);
  if (channels) {
    // The directory and news server files are loaded into throwaway folders; the nodes are freed
    // when `companion` goes out of scope.
    for (const char* file : {kDirectoryFile, kNewsServersFile}) {
      TFolder companion;
      LoadDatabase(companion, PathOf(file), true);
    }
  }
}

// Every node name goes through the fixed code page. A site's channel texts and its items' texts
// are decoded with the site's own encoding. Each item's Encoding is then cleared.
void TDatabase::ConvertTexts(TFolder& root) {
  ForEachNode(root, [&](TNodeItem& node) {
    node.Name = AnsiToUtf8(node.Name);
    auto* site = dynamic_cast<TSite*>(&node);
    if (site == nullptr) {
      return;
    }
    const std::string encoding = site->Encoding();
    for (std::string* text : {&site->Title, &site->Description, &site->ImageTitle, &site->ImageDesc,
                              &site->WebMaster, &site->ManagingEditor}) {
      *text = Decode(encoding, *text);
    }
    auto* container = dynamic_cast<TNewsContainer*>(&node);
    if (container == nullptr) {
      return;
    }
    // Newsgroup titles and authors stay undecoded here; ConvertTree keeps them aside.
    const bool newsgroup = node.ClassIdent() == kNewsgroupIdent;
    for (const TNewsItemPtr& item : container->News().Items()) {
      std::vector<std::string*> texts{&item->To, &item->Department, &item->Comments};
      if (!newsgroup) {
        texts.insert(texts.end(),
                     {&item->Title, &item->Author, &item->Section, &item->Description});
      }
      for (std::string* text : texts) {
        *text = Decode(encoding, *text);
      }
      item->Encoding.clear();
    }
  });
}

// Nodes without a checked schedule inherit one, and every node inherits blackout. Each news item
// gets a new GUID, normalized dates and the same LastSeen, because `now` is taken once before the
// walk. Each container is then marked modified.
void TDatabase::ConvertTree(TFolder& root) {
  const TDateTime now = Now();
  ForEachNode(root, [&](TNodeItem& node) {
    if (!node.Schedule.Check) {
      node.InheritSchedule = true;
    }
    node.InheritBlackout = true;
    auto* container = dynamic_cast<TNewsContainer*>(&node);
    if (container == nullptr) {
      return;
    }
    const bool newsgroup = node.ClassIdent() == kNewsgroupIdent;
    const std::string encoding = container->Encoding();
    for (const TNewsItemPtr& item : container->News().Items()) {
      // Only newsgroups keep the raw title and author beside a decoded copy. Other items keep
      // whatever ConvertTexts left, or their text as read for 1.5 to 1.7.
      if (newsgroup) {
        item->TitleRaw = item->Title;
        item->AuthorRaw = item->Author;
        item->Title = Decode(encoding, item->TitleRaw);
        item->Author = Decode(encoding, item->AuthorRaw);
      }
      item->LastSeen = now;
      item->NormalizeDates();
      item->Guid = TGuid::NewGuid();
    }
    container->SetModified(true);
  });
}

// Loads the two companion files into throwaway folders. It then loads the views root, appends the
// My Views defaults and the converted search channels, and saves views. Last, it removes the
// Exports and TemplateImages folders.
void TDatabase::UpgradeCompanions() {
  for (const char* file : {kDirectoryFile, kNewsServersFile}) {
    TFolder companion;
    LoadDatabase(companion, PathOf(file), true);
  }
  TFolder& views = Roots().Views();
  LoadDatabase(views, PathOf(kViewsFile), true);
  AddMyViews(views);
  ConvertSearched(views);
  SaveDatabase(views, PathOf(kViewsFile), false, true);
  for (const char* folder : {"Exports", "TemplateImages"}) {
    // Errors are ignored, so a missing folder is not a failure.
    std::error_code ignored;
    std::filesystem::remove_all(fDataFolder / folder, ignored);
  }
}

// Renames and expands the views root, then appends two expanded groups, Status and Recent, of
// smart folders over the channels root. Each is built from a name, the AndSet flag and its
// criteria, passed to MakeSmartFolder as they stand. A second call would append the groups again.
void TDatabase::AddMyViews(TFolder& views) {
  views.Name = "My Views";
  views.Expanded = true;
  struct TView {
    const char* Name;
    bool AndSet;
    std::vector<TSmartFolderCriterion> Criteria;
  };
  const std::pair<const char*, std::vector<TView>> groups[] = {
      {"Status",
       {{"Unread", false, {{0x40001, {}}}},
        {"Flagged", false, {{0x40002, {}}}},
        {"Enclosures", false, {{0x40004, {}}}}}},
      {"Recent",
       {{"Today", false, {{0x30000, 0}}},
        {"Yesterday", false, {{0x30000, 1}}},
        {"Last Week", true, {{0x30003, -1}, {0x30002, 7}}}}},
  };
  for (const auto& [name, specs] : groups) {
    TFolder* group = views.Children().Add(MakeFolder(name, true));
    for (const TView& view : specs)
      group->Children().Add(
          MakeSmartFolder(view.Name, view.AndSet, view.Criteria, Roots().Channels()));
  }
}

// Moves the search channels of the old searched file into views as smart folders, keeping its
// folder structure. The file is deleted only after views.qsw has been saved with them. Every
// earlier way out keeps the file.
void TDatabase::ConvertSearched(TFolder& views) {
  const std::filesystem::path path = PathOf(kSearchedFile);
  std::error_code error;
  // Returns silently in a read-only database or when the file is absent; an error while checking
  // counts as absent.
  if (fReadOnly || !std::filesystem::exists(path, error)) {
    return;
  }
  if (!fHooks.ConvertSearchChannel) {
    fWarnings.push_back("Search channels cannot be converted yet; " + path.string() + " is kept.");
    return;
  }
  // With views damaged the conversion waits, and the file stays until views.qsw can be saved
  // again.
  if (IsDamaged(views)) {
    fWarnings.push_back(Format("%s is kept: its search channels become smart folders once %s "
                               "can be saved again.",
                               path.c_str(), PathOf(kViewsFile).c_str()));
    return;
  }
  TFolder old;
  // Reading an old file marks a conversion as pending; this one is finished here.
  const bool pending = fConversionPending;
  const std::optional<TDatabaseVersion> version = ReadTree(old, path, true, false);
  fConversionPending = pending;
  if (!version) {
    fWarnings.push_back(path.string() + " could not be read whole; it is kept for a later "
                                        "conversion.");
    return;
  }
  // Only names are converted here; the channels themselves go through the hook.
  if (version->AtMost(1, 4)) {
    // Names in files this old are 8-bit texts in the fixed code page.
    ForEachNode(old, [](TNodeItem& node) { node.Name = AnsiToUtf8(node.Name); });
  }
  // Declared as a std::function so that it can call itself for nested folders. Folders are
  // recreated with their name and expanded state. Any other node goes to the hook, and an empty
  // result only adds a warning.
  const std::function<void(TFolder&, TFolder&)> copy = [&](TFolder& from, TFolder& to) {
    for (const auto& child : from.Children()) {
      TNodeItem* node = child.get();
      if (auto* folder = dynamic_cast<TFolder*>(node)) {
        copy(*folder, *to.Children().Add(MakeFolder(folder->Name, folder->Expanded)));
      } else if (auto smart = fHooks.ConvertSearchChannel(*node, Roots().Channels())) {
        to.Children().Add(std::move(smart));
      } else {
        fWarnings.push_back(Format("\"%s\" in %s is no search channel; it was not converted.",
                                   node->Name.c_str(), path.c_str()));
      }
    }
  };
  // The smart folders are stored before the old file and its node files go: when views.qsw
  // cannot be written, what was added is taken back and the old file kept, so that nothing
  // is lost and nothing is added twice. Once the old file is gone, nothing converts it again.
  const size_t before = views.Children().Count();
  // Always extracts at index `before`, so the later children shift down until the count is back.
  // Each removed subtree is marked so that node files saved for it go when it is freed.
  const auto takeBack = [&] {
    while (views.Children().Count() > before) {
      std::unique_ptr<TNodeItem> added = views.Children().Extract(views.Children().At(before));
      MarkFilesForDeletion(*added);
    }
  };
  bool saved = false;
  // An exception in the copy or the save takes the additions back and rethrows, and the old file
  // stays.
  try {
    copy(old, views);
    saved = SaveDatabase(views, PathOf(kViewsFile), false, true);
  } catch (...) {
    takeBack();
    throw;
  }
  // A save that reports failure is handled the same way, with a warning instead of an exception.
  if (!saved) {
    takeBack();
    fWarnings.push_back(Format("%s could not be written; %s is kept for a later conversion.",
                               PathOf(kViewsFile).c_str(), path.c_str()));
    return;
  }
  // Only now, with views saved, are the old tree's node files set to go when `old` is freed at the
  // end of this method.
  MarkFilesForDeletion(old);
  std::filesystem::remove(path, error);
  // The file left behind would be converted again on a later run, adding the smart folders twice,
  // as the warning says.
  if (error) {
    fWarnings.push_back(Format("%s could not be deleted (%s); delete it, or its search channels "
                               "are converted into smart folders again.",
                               path.c_str(), error.message().c_str()));
  }
}

} // namespace qs
