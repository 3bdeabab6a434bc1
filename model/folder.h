// model/folder.h: TNodeList, an owning list of nodes, and TFolder, a node that holds one.
//
// Adding a node to a list sets the node's owner list; the node's parent is the folder that
// owns that list. Freeing a folder frees its subtree. A syndicated folder is shown as one
// combined channel of all its descendants.
#pragma once

#include "model/node_item.h"

#include <functional>
#include <memory>
#include <vector>

namespace qs {

class TSite;

class TNodeList {
public:
  explicit TNodeList(TFolder* folder = nullptr) : fFolder(folder) {}
  ~TNodeList();
  TNodeList(const TNodeList&) = delete;
  TNodeList& operator=(const TNodeList&) = delete;

  TFolder* Folder() const { return fFolder; }
  size_t Count() const { return fNodes.size(); }
  TNodeItem* At(size_t index) const { return fNodes.at(index).get(); }
  long IndexOf(const TNodeItem* node) const;

  // Add appends the node and sets its owner; the list owns it from now on.
  TNodeItem* Add(std::unique_ptr<TNodeItem> node);
  template <class T> T* Add(std::unique_ptr<T> node) {
    T* raw = node.get();
    Add(std::unique_ptr<TNodeItem>(std::move(node)));
    return raw;
  }
  // Extract takes the node out of the list and hands it to the caller.
  std::unique_ptr<TNodeItem> Extract(TNodeItem* node);
  // Swap exchanges the places of two nodes of the list.
  void Swap(size_t first, size_t second) { std::swap(fNodes.at(first), fNodes.at(second)); }
  // Clear frees every node.
  void Clear();
  // SortChildren orders the nodes by name (compared upper-cased, in UTF-16 unit order).
  void SortChildren();
  // StopAll asks every node's update to stop.
  void StopAll();

  auto begin() const { return fNodes.begin(); }
  auto end() const { return fNodes.end(); }

private:
  TFolder* fFolder;
  std::vector<std::unique_ptr<TNodeItem>> fNodes;
};

class TFolder : public TNodeItem {
public:
  TFolder();

  std::string ClassIdent() const override { return "Folder"; }

  TNodeList& Children() { return fChildren; }
  const TNodeList& Children() const { return fChildren; }

  void Reset() override;
  void WriteProperties(TQSWriter& writer, bool full) const override;
  bool ReadProperty(const std::string& name, TQSReader& reader, bool full) override;

  void QueueUpdate() override;
  void UnqueueUpdate() override;
  void StartUpdate(INotifier* notifier) override;
  void StopUpdate(bool wait) override;
  void ClearContent() override;
  void SetAllRead(const INewsFilter* quickFilter, const INewsFilter* viewFilter,
                  bool read) override;
  void AssignFrom(const TNodeItem& source, bool keepLocal) override;
  bool CanAccept(const TDropObject& object) const override;
  int GetImageIndex(IImageList* images, int frame) override;
  THint GetHint() const override;
  std::string GetStateText() const override;
  void CollectNews(TNewsList& list, const INewsFilter* filter) override;
  bool HasFlagged() override;
  int GetTotalCount() override;
  int GetUnreadCount() override;
  int GetFilteredTotal(const INewsFilter* filter) override;
  int GetFilteredUnread(const INewsFilter* filter) override;

  // ForEach calls visit for each child (and, with recurse, each descendant, depth-first,
  // a folder before its children) until visit returns false; false when it was stopped.
  bool ForEach(const std::function<bool(TNodeItem&)>& visit, bool recurse);
  // IsAncestorOf: the node lies in this folder (deep: anywhere below it).
  bool IsAncestorOf(const TNodeItem* node, bool deep) const;
  // RefreshUpdateState shows the folder as updating while any descendant updates.
  void RefreshUpdateState();
  // CollectSites appends every channel below the folder.
  void CollectSites(std::vector<TSite*>& sites);

  bool Syndicate = false;

protected:
  void WriteChildren(TQSWriter& writer, bool inlineProperties, bool full) override;
  bool ReadChild(const std::string& name, TQSReader& reader, bool full) override;

private:
  TNodeList fChildren{this};
};

} // namespace qs
