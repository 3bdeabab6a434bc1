// model/smart_folder.cpp: smart folders passing counts, lists, marking and queueing on to
// the containers of their scope; their stored form; building them from defaults.
#include "model/smart_folder.h"

#include "foundation/base/format.h"
#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"
#include "model/clock.h"
#include "model/news_container.h"

#include <cmath>
#include <unordered_set>

namespace qs {

TSmartFolder::TSmartFolder() {
  // GetImageIndex adds 0 to 3 to BaseImage, so smart folders use BaseImage through BaseImage+3.
  BaseImage = 39;
}

void TSmartFolder::Reset() {
  // The filter and Populate are reset before the folder part.
  fFilter.Reset();
  Populate = TPopulate::DontShow;
  TFolder::Reset();
}

void TSmartFolder::WriteProperties(TQSWriter& writer, bool full) const {
  TFolder::WriteProperties(writer, full);
  writer.WriteIntProp("POPULATE", static_cast<int32_t>(Populate));
  // FILTER is a bare ident followed by the filter's own form, which ReadProperty hands back to
  // fFilter.Read.
  writer.WriteIdent("FILTER");
  fFilter.Write(writer);
}

bool TSmartFolder::ReadProperty(const std::string& name, TQSReader& reader, bool full) {
  if (name == "POPULATE") {
    Populate = static_cast<TPopulate>(reader.ReadInteger());
  } else if (name == "TREE") {
    // In the older TREE form, true maps to Tree and false to DontShow; List cannot be expressed
    // there.
    Populate = reader.ReadBoolean() ? TPopulate::Tree : TPopulate::DontShow;
  } else if (name == "FILTER") {
    fFilter.Read(reader);
  } else {
    return TFolder::ReadProperty(name, reader, full);
  }
  return true;
}

// --- The scope -----------------------------------------------------------------------------

bool TSmartFolder::InScope(const TNodeItem& node, bool includeAncestors) const {
  // The folder itself always counts as being in scope.
  return &node == this || fFilter.AcceptsSource(node, includeAncestors);
}

void TSmartFolder::ForEachInScope(const std::function<void(TNodeItem&)>& visit) const {
  // Walks the filter root deeply. Returning true keeps the walk going, and ancestors of sources
  // are not counted as in scope.
  fFilter.Root().ForEach(
      [&](TNodeItem& node) {
        if (fFilter.AcceptsSource(node, false)) {
          visit(node);
        }
        return true;
      },
      true);
}

namespace {

// ForEachContainer visits the news containers of a smart folder's scope.
void ForEachContainer(const TSmartFolder& folder,
                      const std::function<void(TNewsContainer&)>& visit) {
  folder.ForEachInScope([&](TNodeItem& node) {
    if (auto* container = dynamic_cast<TNewsContainer*>(&node)) {
      visit(*container);
    }
  });
}

// SumOverScope adds up a count of every node of the scope that is no folder.
int SumOverScope(const TSmartFolder& folder, const std::function<int(TNodeItem&)>& count) {
  int total = 0;
  folder.ForEachInScope([&](TNodeItem& node) {
    // Only nodes that are not folders are counted.
    if (dynamic_cast<TFolder*>(&node) == nullptr) {
      total += count(node);
    }
  });
  return total;
}

} // namespace

void TSmartFolder::CollectScopeSites(std::vector<TSite*>& sites) const {
  ForEachInScope([&](TNodeItem& node) {
    if (auto* site = dynamic_cast<TSite*>(&node)) {
      sites.push_back(site);
    }
  });
}

// --- Delegated operations ------------------------------------------------------------------

void TSmartFolder::QueueUpdate() {
  // Queueing goes to the filter's sources, not to the scope walk, and the folder records the
  // current time as its own last check.
  for (TNodeItem* source : fFilter.State()->Sources) {
    source->QueueUpdate();
  }
  Schedule.LastChecked = ModelNow();
}

void TSmartFolder::UnqueueUpdate() {
  for (TNodeItem* source : fFilter.State()->Sources) {
    source->UnqueueUpdate();
  }
}

void TSmartFolder::SetAllRead(const INewsFilter* quickFilter, const INewsFilter*, bool read) {
  // The caller's view filter is ignored: each container is marked through this folder's filter
  // together with the quick filter. Listeners are notified once, after all containers.
  ForEachContainer(
      *this, [&](TNewsContainer& container) { container.SetAllRead(quickFilter, &fFilter, read); });
  Notify(msg::kContentChanged);
}

bool TSmartFolder::CanAccept(const TDropObject&) const {
  return false;
}

void TSmartFolder::RefreshSmartUpdateState() {
  bool updating = false;
  // Every node is visited, but once one is found updating, the rest are not asked because of the
  // short-circuiting ||.
  ForEachInScope([&](TNodeItem& node) { updating = updating || node.IsUpdating(); });
  SetUpdateState(updating ? TUpdateState::Updating : TUpdateState::Idle);
}

int TSmartFolder::GetImageIndex(IImageList*, int) {
  RefreshSmartUpdateState();
  // For example, BaseImage 39, expanded and updating gives 39+1+2 = 42. The update state is
  // refreshed first, so the image reflects the current state of the scope.
  const int index = BaseImage + (Expanded ? 1 : 0) + (IsUpdating() ? 2 : 0);
  SetCurrentImage(index);
  return index;
}

THint TSmartFolder::GetHint() const {
  THint hint = TFolder::GetHint();
  // The count methods are not const, hence the cast. The null filters passed here are ignored,
  // because the counts always use this folder's filter.
  auto* self = const_cast<TSmartFolder*>(this);
  hint.Line4 = Format("Total: %d     Unread: %d  ", self->GetFilteredTotal(nullptr),
                      self->GetFilteredUnread(nullptr));
  return hint;
}

void TSmartFolder::CollectNews(TNewsList& list, const INewsFilter*) {
  // held starts with the items already in the list, so an item that is already listed or shared by
  // several containers is added only once.
  std::unordered_set<const TNewsItem*> held;
  for (const TNewsItemPtr& item : list.Items()) {
    held.insert(item.get());
  }
  ForEachContainer(*this, [&](TNewsContainer& container) {
    std::vector<TNewsItemPtr> items;
    {
      // The container's lock keeps its view from being dropped while it is copied.
      TNewsList::TGuard guard(container.News());
      // Only the copy happens under the container's lock; the list is appended to after the lock
      // is released.
      items = container.GetView(&fFilter).Items();
    }
    for (const TNewsItemPtr& item : items) {
      if (held.insert(item.get()).second) {
        list.Add(item);
      }
    }
  });
}

bool TSmartFolder::HasFlagged() {
  bool flagged = false;
  ForEachContainer(*this, [&](TNewsContainer& container) {
    // After the first flagged item, the remaining containers are still visited but neither locked
    // nor counted.
    if (!flagged) {
      TNewsList::TGuard guard(container.News());
      flagged = container.GetView(&fFilter).CountFlagged() > 0;
    }
  });
  return flagged;
}

int TSmartFolder::GetTotalCount() {
  return SumOverScope(*this, [](TNodeItem& node) { return node.GetTotalCount(); });
}

int TSmartFolder::GetUnreadCount() {
  return SumOverScope(*this, [](TNodeItem& node) { return node.GetUnreadCount(); });
}

int TSmartFolder::GetFilteredTotal(const INewsFilter*) {
  // The filter argument is ignored; each node is counted through this folder's filter.
  return SumOverScope(*this, [this](TNodeItem& node) { return node.GetFilteredTotal(&fFilter); });
}

int TSmartFolder::GetFilteredUnread(const INewsFilter*) {
  return SumOverScope(*this, [this](TNodeItem& node) { return node.GetFilteredUnread(&fFilter); });
}

// --- Views -----------------------------------------------------------------------------------

void TSmartFolder::RefreshViews() {
  // Walks the whole filter root rather than just the scope, so containers that have left the scope
  // also lose their cached view.
  fFilter.Root().ForEach(
      [this](TNodeItem& node) {
        if (auto* container = dynamic_cast<TNewsContainer*>(&node)) {
          container->RemoveFromViews(&fFilter);
        }
        return true;
      },
      true);
}

void TSmartFolder::RefreshDayViews() {
  if (fFilter.HasDayCriterion()) {
    RefreshViews();
  }
}

void TSmartFolder::ApplyProperties(std::unique_ptr<TFilterState> state, TPopulate populate) {
  Populate = populate;
  fFilter.Assign(std::move(state));
  // The views are dropped after Assign, so they are rebuilt under the new conditions.
  RefreshViews();
  SetModified(true);
  Notify(msg::kRebuildTree);
}

void RefreshDayViewsBelow(TFolder& root) {
  root.ForEach(
      [](TNodeItem& node) {
        if (auto* smart = dynamic_cast<TSmartFolder*>(&node)) {
          smart->RefreshDayViews();
        }
        return true;
      },
      true);
}

bool TDayChangeWatch::Changed(TDateTime now) {
  // The day is the floor of the date-time value. For example, 100.2 and 100.9 fall on the same
  // day, while 101.0 is a new one. The first call only records the day and returns false.
  const auto day = static_cast<long long>(std::floor(now));
  const bool changed = fDay.has_value() && *fDay != day;
  fDay = day;
  return changed;
}

// --- Building smart folders ------------------------------------------------------------------

namespace {

std::unique_ptr<TSmartFolder> NewSmartFolder(const std::string& name, TFolder& source) {
  auto folder = std::make_unique<TSmartFolder>();
  folder->Guid = TGuid::NewGuid();
  folder->Name = name;
  folder->Syndicate = true;
  folder->AddDate = ModelNow();
  // The filter's root is the source folder, which is also the walk root for ForEachInScope.
  folder->Filter().SetRoot(&source);
  return folder;
}

} // namespace

std::unique_ptr<TSmartFolder> MakeSmartFolder(const std::string& name, bool andSet,
                                              const std::vector<TSmartFolderCriterion>& criteria,
                                              TFolder& source) {
  auto folder = NewSmartFolder(name, source);
  auto state = std::make_unique<TFilterState>();
  state->Sources = {&source};
  state->And = andSet;
  for (const TSmartFolderCriterion& criterion : criteria) {
    // A criterion without a Value uses 0. With andSet every condition must hold; otherwise the
    // filter state combines them without AND.
    state->Conditions.Append() = TFilterCriteria(criterion.Type, {}, criterion.Value.value_or(0));
  }
  folder->Filter().Assign(std::move(state));
  return folder;
}

} // namespace qs
