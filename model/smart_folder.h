// model/smart_folder.h: TSmartFolder, a saved search of the Views root, and the helper that
// builds smart folders from a list of conditions (the "My Views" defaults).
//
// A smart folder holds no news: it shows the items of the containers in its scope that its
// filter accepts, through the view each container caches for the filter and keeps current
// item by item. Counting, listing, marking and queueing are passed on to those containers.
// Stored form: the folder's sequence, POPULATE (integer; older files: TREE, a Boolean), then
// Ident "FILTER" and the filter's List (model/filter.h).
//
// A smart folder must outlive the caches that containers keep for its filter: the roots free
// the Channels tree before the Views tree, and deleted nodes stay allocated until then.
#pragma once

#include "model/filter.h"
#include "model/folder.h"

#include <optional>
#include <string>
#include <vector>

namespace qs {

class TNewsContainer;

// How the scope is shown under the smart folder in the channel tree.
enum class TPopulate : int32_t { DontShow = 0, Tree = 1, List = 2 };

class TSmartFolder : public TFolder {
public:
  TSmartFolder();

  std::string ClassIdent() const override { return "SmartFolder"; }

  TFilter& Filter() { return fFilter; }
  const TFilter& Filter() const { return fFilter; }
  TPopulate Populate = TPopulate::DontShow;

  void Reset() override;
  void WriteProperties(TQSWriter& writer, bool full) const override;
  bool ReadProperty(const std::string& name, TQSReader& reader, bool full) override;

  void QueueUpdate() override;
  void UnqueueUpdate() override;
  void ClearContent() override {}
  void SetAllRead(const INewsFilter* quickFilter, const INewsFilter* viewFilter,
                  bool read) override;
  bool CanAccept(const TDropObject& object) const override;
  int GetImageIndex(IImageList* images, int frame) override;
  THint GetHint() const override;
  void CollectNews(TNewsList& list, const INewsFilter* filter) override;
  bool HasFlagged() override;
  int GetTotalCount() override;
  int GetUnreadCount() override;
  int GetFilteredTotal(const INewsFilter* filter) override;
  int GetFilteredUnread(const INewsFilter* filter) override;

  // InScope: the node is this smart folder, or its news belongs to the scope (with
  // includeAncestors, also a folder on the way to a source).
  bool InScope(const TNodeItem& node, bool includeAncestors) const;
  bool MatchesItem(const TNewsItem& item) const { return fFilter.Matches(item); }
  // ForEachInScope visits every node of the scope once, in the order of a deep walk of the
  // filter's root.
  void ForEachInScope(const std::function<void(TNodeItem&)>& visit) const;
  // RefreshUpdateState: Updating while any source updates, otherwise idle.
  void RefreshSmartUpdateState();
  // CollectScopeSites appends every channel of the scope.
  void CollectScopeSites(std::vector<TSite*>& sites) const;
  // RefreshViews drops the view every container keeps for this filter (rebuilt on next use).
  void RefreshViews();
  // RefreshDayViews drops them only when the filter depends on the calendar day.
  void RefreshDayViews();
  // ApplyProperties takes an edited filter state and Populate from the properties dialog,
  // drops the cached views and asks the window to rebuild the tree (message 1174).
  void ApplyProperties(std::unique_ptr<TFilterState> state, TPopulate populate);

private:
  TFilter fFilter{this};
};

// RefreshDayViewsBelow calls RefreshDayViews on every smart folder below a root (the Views
// root when the calendar day changes).
void RefreshDayViewsBelow(TFolder& root);

// TDayChangeWatch tells when the local calendar day has changed since it last looked.
class TDayChangeWatch {
public:
  // Changed is true when now falls on another day than the previous call (false at first).
  bool Changed(TDateTime now);

private:
  std::optional<long long> fDay;
};

// TSmartFolderCriterion is one condition of a default view: a code and, for some, P2.
struct TSmartFolderCriterion {
  int32_t Type = 0;
  std::optional<int32_t> Value;
};

// MakeSmartFolder builds a smart folder shown syndicated, with source as its only source,
// its conditions combined with AND when andSet.
std::unique_ptr<TSmartFolder> MakeSmartFolder(const std::string& name, bool andSet,
                                              const std::vector<TSmartFolderCriterion>& criteria,
                                              TFolder& source);

} // namespace qs
