// model/model_roots.h: the process-wide roots of the channel trees and what the whole model
// shares: the waiting and running queues, the list of deleted nodes, the shutting-down flag,
// the data folder and the broadcast receiver.
//
//   root        display name   database file    notes
//   Channels    "Channels"     news.qsw         subscribed channels and folders
//   MyBlogs     "My Blogs"     weblogs.qsw      weblog accounts
//   Favourites  "Favourites"   favourites.qsw   news holders
//   Outgoing    "Outgoing"     outgoing.qsw     outgoing channels
//   Views       "Views"        views.qsw        smart folders
//   Bin         -              none             hidden; holds only the Recycler
//
// BuildRoots creates them (before any file is read); Roots() reaches them afterwards.
// Deleted nodes move to DeletedNodes and stay allocated until the roots are freed, so that
// references held by filters, queues and windows stay valid; their node files are deleted
// then.
#pragma once

#include "model/folder.h"
#include "model/inet_queue.h"
#include "model/news_container.h"

#include <atomic>
#include <memory>
#include <string>

namespace qs {

using TStoragePrompt =
    std::function<TStorageAnswer(const std::string& message, const std::string& path)>;
using TNodeFileWritten = std::function<void(const TNodeItem& node)>;

// Which roots FindNode and FindNews search, in the order Channels, My Blogs, Favourites,
// Outgoing, Views.
namespace root_set {
inline constexpr unsigned kChannels = 1;
inline constexpr unsigned kMyBlogs = 2;
inline constexpr unsigned kFavourites = 4;
inline constexpr unsigned kOutgoing = 8;
inline constexpr unsigned kViews = 16;
inline constexpr unsigned kAll = 31;
} // namespace root_set

class TModelRoots {
public:
  TModelRoots();
  ~TModelRoots();
  TModelRoots(const TModelRoots&) = delete;
  TModelRoots& operator=(const TModelRoots&) = delete;

  TFolder& Channels() { return *fChannels; }
  TFolder& MyBlogs() { return *fMyBlogs; }
  TFolder& Favourites() { return *fFavourites; }
  TFolder& Outgoing() { return *fOutgoing; }
  TFolder& Views() { return *fViews; }
  TFolder& Bin() { return *fBin; }
  TRecycler& Recycler() { return *fRecycler; }
  // IsRoot is true for the six roots.
  bool IsRoot(const TNodeItem* node) const;

  TInetQueue& WaitingQueue() { return fWaiting; }
  TInetQueue& RunningQueue() { return fRunning; }
  TNodeList& DeletedNodes() { return fDeleted; }

  // MoveToDeleted takes a node out of its tree into the deleted nodes, marking its node
  // file (and, for a folder other than a smart folder, those of its subtree) for deletion.
  void MoveToDeleted(TNodeItem& node);

  // ShuttingDown blocks QueueUpdate and StartUpdate.
  bool ShuttingDown() const { return fShuttingDown.load(); }
  void SetShuttingDown(bool on) { fShuttingDown.store(on); }

  // DataFolder holds Feeds/ with the node files.
  std::string DataFolder() const;
  void SetDataFolder(std::string folder);

  // Broadcaster receives messages meant for every window (null: none are sent).
  INotifier* Broadcaster() const { return fBroadcaster.load(); }
  void SetBroadcaster(INotifier* broadcaster) { fBroadcaster.store(broadcaster); }
  // ArrivalActions runs news actions on arriving news (null: none run).
  INewsArrivalActions* ArrivalActions() const { return fArrivalActions.load(); }
  void SetArrivalActions(INewsArrivalActions* actions) { fArrivalActions.store(actions); }

  // StoragePrompt asks the user what to do about a node file that cannot be read or
  // written (empty: the error goes on to the caller).
  const TStoragePrompt& StoragePrompt() const { return fStoragePrompt; }
  void SetStoragePrompt(TStoragePrompt prompt) { fStoragePrompt = std::move(prompt); }
  // NodeFileWritten is told of every node file written, on the thread that wrote it (set
  // it only while no file is being written).
  const TNodeFileWritten& NodeFileWritten() const { return fNodeFileWritten; }
  void SetNodeFileWritten(TNodeFileWritten written) { fNodeFileWritten = std::move(written); }

  // FindNode is the first node (depth-first) of the selected roots with that GUID.
  TNodeItem* FindNode(const TGuid& guid, unsigned roots = root_set::kAll);
  // FindNews is the first news item with that GUID in a container of the selected roots.
  TNewsItemPtr FindNews(const TGuid& guid, unsigned roots = root_set::kAll);
  // ForEachRoot visits the selected roots in the search order.
  void ForEachRoot(unsigned roots, const std::function<bool(TFolder&)>& visit);

private:
  std::unique_ptr<TFolder> fChannels, fMyBlogs, fFavourites, fOutgoing, fViews, fBin;
  TRecycler* fRecycler = nullptr;
  TInetQueue fWaiting;
  TInetQueue fRunning;
  TNodeList fDeleted;
  std::atomic<bool> fShuttingDown{false};
  mutable std::mutex fFolderLock;
  std::string fDataFolder;
  std::atomic<INotifier*> fBroadcaster{nullptr};
  std::atomic<INewsArrivalActions*> fArrivalActions{nullptr};
  TStoragePrompt fStoragePrompt;
  TNodeFileWritten fNodeFileWritten;
};

// BuildRoots creates a fresh set of roots (freeing the previous ones) and returns it.
TModelRoots& BuildRoots();
// Roots is the current set (built on first use).
TModelRoots& Roots();

} // namespace qs
