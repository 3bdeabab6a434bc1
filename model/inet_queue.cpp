// model/inet_queue.cpp: the node queues.
#include "model/inet_queue.h"

#include <algorithm>

namespace qs {

// The scan runs under the lock, so a node is held at most once; adding a node that is already
// present keeps its old place, so First stays the oldest.
void TInetQueue::Add(TNodeItem* node) {
  std::lock_guard guard(fLock);
  if (std::find(fNodes.begin(), fNodes.end(), node) == fNodes.end()) {
    fNodes.push_back(node);
  }
}

bool TInetQueue::Remove(TNodeItem* node) {
  // The callback is copied under the lock and called after the lock is released, so a callback
  // that uses this queue does not block on the mutex.
  std::function<void(TInetQueue&)> onIdle;
  {
    std::lock_guard guard(fLock);
    const auto found = std::find(fNodes.begin(), fNodes.end(), node);
    if (found == fNodes.end()) {
      return false;
    }
    fNodes.erase(found);
    // OnIdle fires only when this removal empties the queue; Clear never fires it.
    if (fNodes.empty()) {
      onIdle = fOnIdle;
    }
  }
  if (onIdle) {
    onIdle(*this);
  }
  return true;
}

bool TInetQueue::Contains(const TNodeItem* node) const {
  std::lock_guard guard(fLock);
  return std::find(fNodes.begin(), fNodes.end(), node) != fNodes.end();
}

size_t TInetQueue::Count() const {
  std::lock_guard guard(fLock);
  return fNodes.size();
}

TNodeItem* TInetQueue::First() const {
  std::lock_guard guard(fLock);
  return fNodes.empty() ? nullptr : fNodes.front();
}

std::vector<TNodeItem*> TInetQueue::Nodes() const {
  std::lock_guard guard(fLock);
  // The caller gets a copy, so it can walk the nodes while other threads change the queue.
  return fNodes;
}

void TInetQueue::Clear() {
  std::lock_guard guard(fLock);
  fNodes.clear();
}

void TInetQueue::SetOnIdle(std::function<void(TInetQueue&)> onIdle) {
  std::lock_guard guard(fLock);
  fOnIdle = std::move(onIdle);
}

} // namespace qs
