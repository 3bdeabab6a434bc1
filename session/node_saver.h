// session/node_saver.h: TNodeSaver, which writes node files on worker threads while the
// updates go on, so that flushing files to disk never holds up the next update.
//
// A node always goes to the same worker, so two saves of one node never overlap. A save that
// fails leaves the node modified: the save at shutdown tries it again and reports it. A check
// that changed only a node's stamps goes to the data folder's journal instead (SaveStamps).
// A worker with more saves queued flushes the folder of the files it wrote once, when its
// queue runs empty (or after 64 files), instead of after each file; until then the node
// counts as pending.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace qs {

class TNodeItem;
class TStampJournal;

class TNodeSaver {
public:
  explicit TNodeSaver(size_t workers);
  ~TNodeSaver();
  TNodeSaver(const TNodeSaver&) = delete;
  TNodeSaver& operator=(const TNodeSaver&) = delete;

  // Save queues the node's file for writing (full content).
  void Save(TNodeItem& node);
  // SaveStamps takes a node whose check changed only its stamps into the journal; a node
  // with a save still pending is saved again instead, since an entry must never name
  // validators whose news its node file does not hold yet.
  void SaveStamps(TNodeItem& node, TStampJournal& journal);
  // Pending: a save of the node is queued or being written.
  bool Pending(const TNodeItem& node);
  // Wait waits until everything queued so far is written; saves may be queued afterwards.
  void Wait();
  // Finish waits until everything queued is written; no save may be queued afterwards.
  void Finish();

private:
  struct TWorker {
    std::mutex Lock;
    std::condition_variable Arrived;
    std::condition_variable Idle; // the queue is empty and no save runs
    std::deque<TNodeItem*> Queue;
    TNodeItem* Saving = nullptr;     // the node being written
    std::vector<TNodeItem*> Written; // written, their folder not flushed yet
    bool Busy = false;
    bool Closing = false;
    std::thread Thread;
  };

  void Work(TWorker& worker);
  // WorkerOf is the worker that saves the node.
  TWorker& WorkerOf(const TNodeItem& node);

  std::vector<TWorker> fWorkers;
};

} // namespace qs
