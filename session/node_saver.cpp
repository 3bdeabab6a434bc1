// session/node_saver.cpp: node files written on worker threads.
#include "session/node_saver.h"

#include "foundation/base/atomic_file.h"
#include "model/node_item.h"
#include "storage/stamp_journal.h"

#include <algorithm>
#include <cstdint>

namespace qs {
namespace {

// kMaxUnflushed bounds the files a worker writes before it flushes their folder.
constexpr size_t kMaxUnflushed = 64;

} // namespace

TNodeSaver::TNodeSaver(size_t workers) : fWorkers(workers) {
  for (TWorker& worker : fWorkers) {
    worker.Thread = std::thread([this, &worker] { Work(worker); });
  }
}

TNodeSaver::~TNodeSaver() {
  Finish();
}

// The same node always maps to the same worker, so its saves run in order on one thread and never
// at once.
TNodeSaver::TWorker& TNodeSaver::WorkerOf(const TNodeItem& node) {
  // Nodes lie at aligned addresses: the address is mixed before it picks a worker.
  const uint64_t mixed = (reinterpret_cast<uintptr_t>(&node) >> 4) * 0x9E3779B97F4A7C15ull;
  return fWorkers[(mixed >> 32) % fWorkers.size()];
}

bool TNodeSaver::Pending(const TNodeItem& node) {
  TWorker& worker = WorkerOf(node);
  std::lock_guard guard(worker.Lock);
  // A node is pending while it is being saved, while it is queued, and while it is written but its
  // folder is not yet flushed.
  return worker.Saving == &node ||
         std::find(worker.Queue.begin(), worker.Queue.end(), &node) != worker.Queue.end() ||
         std::find(worker.Written.begin(), worker.Written.end(), &node) != worker.Written.end();
}

void TNodeSaver::SaveStamps(TNodeItem& node, TStampJournal& journal) {
  // A node with a save under way gets another full save instead of a journal record.
  if (Pending(node)) {
    Save(node);
    return;
  }
  journal.Record(node);
}

void TNodeSaver::Save(TNodeItem& node) {
  TWorker& worker = WorkerOf(node);
  {
    std::lock_guard guard(worker.Lock);
    // Nothing removes duplicates; a node queued twice is written twice.
    worker.Queue.push_back(&node);
  }
  worker.Arrived.notify_one();
}

void TNodeSaver::Wait() {
  for (TWorker& worker : fWorkers) {
    std::unique_lock guard(worker.Lock);
    // Busy stays true through a flush, so this also waits for queued folder flushes.
    worker.Idle.wait(guard, [&] { return worker.Queue.empty() && !worker.Busy; });
  }
}

void TNodeSaver::Finish() {
  for (TWorker& worker : fWorkers) {
    {
      std::lock_guard guard(worker.Lock);
      // A closing worker still writes everything queued; it returns only when its queue is empty.
      worker.Closing = true;
    }
    worker.Arrived.notify_one();
  }
  for (TWorker& worker : fWorkers) {
    // The joinable test makes a second Finish, such as the destructor's, do nothing.
    if (worker.Thread.joinable()) {
      worker.Thread.join();
    }
  }
}

void TNodeSaver::Work(TWorker& worker) {
  TFolderSyncBatch folders;
  for (;;) {
    TNodeItem* node = nullptr;
    bool flush = false;
    {
      std::unique_lock guard(worker.Lock);
      worker.Saving = nullptr;
      // Written files are flushed when nothing else waits, or once 64 of them are unflushed.
      flush = !worker.Written.empty() &&
              (worker.Queue.empty() || worker.Written.size() >= kMaxUnflushed);
      if (!flush) {
        worker.Busy = false;
        worker.Idle.notify_all();
        worker.Arrived.wait(guard, [&] { return worker.Closing || !worker.Queue.empty(); });
        if (worker.Queue.empty()) {
          return;
        }
        node = worker.Queue.front();
        worker.Queue.pop_front();
        worker.Busy = true;
        worker.Saving = node;
      }
    }
    if (flush) {
      folders.Flush();
      std::lock_guard guard(worker.Lock);
      worker.Written.clear();
      continue;
    }
    try {
      // The save runs inside a TScope of the batch whose Flush runs later.
      TFolderSyncBatch::TScope scope(folders);
      node->SaveNodeFile(true);
    } catch (const std::exception&) {
      // The node stays modified; the save at shutdown tries again and reports the failure.
    }
    std::lock_guard guard(worker.Lock);
    // A failed save is listed as written too, so Pending stops reporting it after the next flush.
    worker.Written.push_back(node);
  }
}

} // namespace qs
