// model/model_roots.cpp: the fixed roots and the model-wide search and deletion.
#include "model/model_roots.h"

namespace qs {
namespace {

std::unique_ptr<TFolder> MakeRoot(const char* name) {
  auto root = std::make_unique<TFolder>();
  root->Name = name;
  return root;
}

std::unique_ptr<TModelRoots>& CurrentRoots() {
  static std::unique_ptr<TModelRoots> roots;
  return roots;
}

// MarkForDeletion sets DeleteFileOnFree on the node and, for a plain folder, its subtree
// (a smart folder's children are views of other nodes and keep their files).
void MarkForDeletion(TNodeItem& node) {
  node.DeleteFileOnFree = true;
  auto* folder = dynamic_cast<TFolder*>(&node);
  if (folder == nullptr || node.ClassIdent() == "SmartFolder") {
    return;
  }
  folder->ForEach(
      [](TNodeItem& child) {
        child.DeleteFileOnFree = true;
        return true;
      },
      true);
}

} // namespace

TModelRoots::TModelRoots()
    : fChannels(MakeRoot("Channels")), fMyBlogs(MakeRoot("My Blogs")),
      fFavourites(MakeRoot("Favourites")), fOutgoing(MakeRoot("Outgoing")),
      fViews(MakeRoot("Views")), fBin(MakeRoot("")) {
  fFavourites->NoUpdate = true;
  fRecycler = fBin->Children().Add(std::make_unique<TRecycler>());
}

TModelRoots::~TModelRoots() {
  // Deleted nodes go last: the trees' views and filters may still name them until then.
  fChannels.reset();
  fMyBlogs.reset();
  fFavourites.reset();
  fOutgoing.reset();
  fViews.reset();
  fBin.reset();
  fDeleted.Clear();
}

bool TModelRoots::IsRoot(const TNodeItem* node) const {
  return node == fChannels.get() || node == fMyBlogs.get() || node == fFavourites.get() ||
         node == fOutgoing.get() || node == fViews.get() || node == fBin.get();
}

void TModelRoots::MoveToDeleted(TNodeItem& node) {
  TNodeList* owner = node.Owner();
  if (owner == nullptr || IsRoot(&node)) {
    return;
  }
  std::unique_ptr<TNodeItem> taken = owner->Extract(&node);
  MarkForDeletion(*taken);
  fDeleted.Add(std::move(taken));
}

std::string TModelRoots::DataFolder() const {
  std::lock_guard guard(fFolderLock);
  return fDataFolder;
}

void TModelRoots::SetDataFolder(std::string folder) {
  std::lock_guard guard(fFolderLock);
  fDataFolder = std::move(folder);
}

void TModelRoots::ForEachRoot(unsigned roots, const std::function<bool(TFolder&)>& visit) {
  const std::pair<unsigned, TFolder*> order[] = {{root_set::kChannels, fChannels.get()},
                                                 {root_set::kMyBlogs, fMyBlogs.get()},
                                                 {root_set::kFavourites, fFavourites.get()},
                                                 {root_set::kOutgoing, fOutgoing.get()},
                                                 {root_set::kViews, fViews.get()}};
  for (const auto& [bit, root] : order) {
    if ((roots & bit) != 0 && !visit(*root)) {
      return;
    }
  }
}

TNodeItem* TModelRoots::FindNode(const TGuid& guid, unsigned roots) {
  TNodeItem* found = nullptr;
  ForEachRoot(roots, [&](TFolder& root) {
    root.ForEach(
        [&](TNodeItem& node) {
          if (node.Guid == guid) {
            found = &node;
          }
          return found == nullptr;
        },
        true);
    return found == nullptr;
  });
  return found;
}

TNewsItemPtr TModelRoots::FindNews(const TGuid& guid, unsigned roots) {
  TNewsItemPtr found;
  ForEachRoot(roots, [&](TFolder& root) {
    root.ForEach(
        [&](TNodeItem& node) {
          if (auto* container = dynamic_cast<TNewsContainer*>(&node)) {
            found = container->News().FindByGuid(guid);
          }
          return found == nullptr;
        },
        true);
    return found == nullptr;
  });
  return found;
}

TModelRoots& BuildRoots() {
  std::unique_ptr<TModelRoots>& roots = CurrentRoots();
  // The previous roots stay the current ones while they are freed: a deleted node removes
  // its node file then, found in their data folder (reset() would clear the pointer first).
  if (roots != nullptr) {
    delete roots.get();
    static_cast<void>(roots.release());
  }
  roots = std::make_unique<TModelRoots>();
  return *roots;
}

TModelRoots& Roots() {
  std::unique_ptr<TModelRoots>& roots = CurrentRoots();
  if (!roots) {
    roots = std::make_unique<TModelRoots>();
  }
  return *roots;
}

} // namespace qs
