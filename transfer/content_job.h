// transfer/content_job.h: a content job, a reference-counted queue of transfer items that
// one worker thread processes one after another, and the observers (links) that follow it.
//
// Network work that is not a channel update runs as content jobs: item pages for offline
// reading, comment feeds, newsgroup articles, enclosure downloads, uploads. Subclasses
// transfer one item in ProcessItem; the base class runs the queue, counts, reports progress
// and handles stopping. Items are taken from the front and AddItem inserts at the front, so
// the most recently added item runs next.
//
// Threads: ProcessItem and every event and link call run on the worker thread; AddItem,
// RemoveItem, PromoteItem, CancelItem and Stop may be called from any thread meanwhile.
#pragma once

#include "foundation/net/byte_stream.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qs {

class TContentJob;
class TContentJobThread;

// TContentJobLink observes a job; every call arrives on the job's worker thread.
class TContentJobLink {
public:
  virtual ~TContentJobLink() = default;
  virtual void Started(TContentJob& job) = 0;
  virtual void Finished(TContentJob& job) = 0;
  virtual void Status(TContentJob& job, const std::string& text, const std::string& detail) = 0;
  virtual void Progress(TContentJob& job, int64_t position, int64_t maximum) = 0;
  virtual void Error(TContentJob& job, const std::string& text, const std::string& detail) = 0;
  virtual void Log(TContentJob& job, const std::string& text) = 0;
};

enum class TJobState : uint8_t {
  Idle = 0,
  Waiting = 1,
  Running = 2,
  Paused = 3,
  Stopping = 4,
  Failed = 5,
};

// What the links' Progress reports: nothing, the bytes of the current item, the items done
// of all, or the items unless there is only one (then its bytes).
enum class TProgressMode : uint8_t { None = 0, Bytes = 1, Items = 2, ItemsOrBytes = 3 };

// TJobItem is one queued transfer: an address and/or an object the job class knows.
struct TJobItem {
  std::string Url;
  std::shared_ptr<void> Object;
};

class TContentJob {
public:
  TContentJob();
  virtual ~TContentJob();
  TContentJob(const TContentJob&) = delete;
  TContentJob& operator=(const TContentJob&) = delete;

  // AddRef and Release count references; the job deletes itself when the last one goes.
  // A new job has no reference: its creator takes the first with AddRef (or a TJobRef).
  void AddRef();
  void Release();

  void AddLink(TContentJobLink* link);
  void RemoveLink(TContentJobLink* link);

  // AddItem queues an item at the front (moving it there when it is queued already, found
  // by URL when the URL is not empty, else by object); false when the job is closed.
  bool AddItem(const std::string& url, std::shared_ptr<void> object = nullptr);
  bool RemoveItem(const std::string& url, const std::shared_ptr<void>& object = nullptr);
  bool PromoteItem(const std::string& url, const std::shared_ptr<void>& object = nullptr);
  // CancelItem aborts the item when it is the one in progress and removes it from the queue.
  void CancelItem(const std::string& url, const std::shared_ptr<void>& object = nullptr);

  // Stop closes the job, empties its queue and aborts the transfer in progress.
  void Stop();

  // Execute is the worker loop; the manager's thread runs it.
  void Execute();

  TJobState State() const { return fState.load(); }
  void SetState(TJobState state);
  bool Closed() const;
  int ItemsDone() const { return fItemsDone.load(); }
  int ItemsTotal() const { return fItemsTotal.load(); }
  size_t QueuedCount() const;

  // Credentials for the transfers.
  bool UseLogin = false;
  std::string UserName;
  std::string Password;
  TProgressMode ProgressMode = TProgressMode::None;

  // Events, set by the owner before the job starts; they run on the worker thread.
  std::function<void(TContentJob&)> OnStart;
  std::function<void(TContentJob&)> OnFinished;
  std::function<void(int done, int total)> OnItemsProgress;
  std::function<void(const std::string& text, const std::string& detail)> OnStatus;
  std::function<void(const std::string& text, const std::string& detail)> OnError;
  // OnGetStream may hand out another sink for the item (it then belongs to the job and is
  // freed after the item).
  std::function<void(const TJobItem& item, std::unique_ptr<IByteSink>& stream)> OnGetStream;
  std::function<void(const TJobItem& item, IByteSink& stream)> OnItemDone;
  std::function<void(const TJobItem& item, IByteSink& stream)> OnItemError;
  std::function<void(int64_t position, int64_t size)> OnProgress;

  // WaitWhilePaused blocks the worker while the job is paused; ProcessItem implementations
  // call it between pieces of work (the loop calls it between items).
  void WaitWhilePaused();

protected:
  // ProcessItem transfers one item into the stream; an exception fails only this item.
  virtual void ProcessItem(const TJobItem& item, IByteSink& stream);
  // AbortTransfer interrupts the transfer in progress (called from any thread).
  virtual void AbortTransfer() {}

  void BeginWork();
  void EndWork();
  void StopTransfer();
  void Status(const std::string& text, const std::string& detail);
  void Progress(int64_t position, int64_t maximum);
  void Error(const std::string& text, const std::string& detail);
  void Log(const std::string& text);

  // SetBytes records the bytes of the current item and fires the progress events.
  void SetBytes(int64_t position, int64_t size);

  // The memory stream items go to unless OnGetStream hands out another.
  TStringSink& DefaultStream() { return fDefaultStream; }

private:
  friend class TContentJobManager;
  friend class TContentJobThread;

  void FireProgress();
  std::deque<TJobItem>::iterator FindItem(const std::string& url,
                                          const std::shared_ptr<void>& object);
  std::vector<TContentJobLink*> LinksSnapshot() const;
  void Resume();

  std::atomic<int> fReferences{0};
  mutable std::mutex fLock; // the queue, the current item, the closed flag
  std::condition_variable fResumed;
  mutable std::mutex fLinksLock;
  std::vector<TContentJobLink*> fLinks;
  std::atomic<TJobState> fState{TJobState::Idle};
  bool fClosed = false;
  bool fWorking = false;
  std::deque<TJobItem> fItems;
  TJobItem fCurrent;
  TStringSink fDefaultStream;
  std::atomic<int> fItemsDone{-1};
  std::atomic<int> fItemsTotal{-1};
  std::atomic<int64_t> fPosition{-1};
  std::atomic<int64_t> fSize{-1};
};

// TJobRef holds one reference to a job.
template <typename T> class TJobRef {
public:
  TJobRef() = default;
  TJobRef(T* job) : fJob(job) {
    if (fJob)
      fJob->AddRef();
  }
  TJobRef(const TJobRef& other) : TJobRef(other.fJob) {}
  TJobRef(TJobRef&& other) noexcept : fJob(other.fJob) { other.fJob = nullptr; }
  TJobRef& operator=(TJobRef other) noexcept {
    std::swap(fJob, other.fJob);
    return *this;
  }
  ~TJobRef() {
    if (fJob)
      fJob->Release();
  }
  T* get() const { return fJob; }
  T* operator->() const { return fJob; }
  T& operator*() const { return *fJob; }
  explicit operator bool() const { return fJob != nullptr; }

private:
  T* fJob = nullptr;
};

// MakeJob creates a job and returns the creator's reference.
template <typename T, typename... Args> TJobRef<T> MakeJob(Args&&... args) {
  return TJobRef<T>(new T(std::forward<Args>(args)...));
}

} // namespace qs
