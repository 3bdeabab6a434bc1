// model/inet_queue.h: TInetQueue, a locked list of nodes (the waiting and running queues).
//
// A node enters the waiting queue when it is queued for an update and moves to the running
// queue while its update runs. OnIdle fires (outside the lock) whenever taking a node out
// leaves the queue empty; shutdown waits on the running queue's.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace qs {

class TNodeItem;

class TInetQueue {
public:
  // Add appends the node unless it is present already.
  void Add(TNodeItem* node);
  // Remove takes the node out; false when it was not there.
  bool Remove(TNodeItem* node);
  bool Contains(const TNodeItem* node) const;
  size_t Count() const;
  // First is the oldest node, or null when the queue is empty.
  TNodeItem* First() const;
  std::vector<TNodeItem*> Nodes() const;
  void Clear();

  void SetOnIdle(std::function<void(TInetQueue&)> onIdle);

private:
  mutable std::mutex fLock;
  std::vector<TNodeItem*> fNodes;
  std::function<void(TInetQueue&)> fOnIdle;
};

} // namespace qs
