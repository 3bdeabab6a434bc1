// transfer/content_job_manager.h: runs content jobs on worker threads, at most MaxThreads at
// once; the others wait in arrival order and start as running ones end.
//
// The program has two managers: the content job manager (10 threads) and the download
// manager's own. The manager owns its worker threads and joins them; a thread that has
// ended is joined by the next manager call or at destruction.
#pragma once

#include "transfer/content_job.h"

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qs {

class TContentJobManager;

// TContentJobThread runs one job's Execute at a lowered priority and holds a reference to
// the job until it ends.
class TContentJobThread {
public:
  TContentJobThread(TJobRef<TContentJob> job, TContentJobManager* manager);
  ~TContentJobThread();

  void Run();
  TContentJob& Job() const { return *fJob; }
  std::thread::id Id() const { return fThread.get_id(); }
  void Join();

private:
  void Body();

  TJobRef<TContentJob> fJob;
  TContentJobManager* fManager;
  std::thread fThread;
};

class TContentJobManager {
public:
  explicit TContentJobManager(int maxThreads = 10);
  // The destructor shuts down and waits for every worker thread.
  virtual ~TContentJobManager();
  TContentJobManager(const TContentJobManager&) = delete;
  TContentJobManager& operator=(const TContentJobManager&) = delete;

  // Enqueue starts the job when a thread is free, else queues it (state Waiting). A job that
  // runs or waits already is left alone.
  virtual void Enqueue(TContentJob* job);
  // Start runs the job now, whatever the limit (or resumes it when it is paused).
  virtual void Start(TContentJob* job);
  // Cancel drops a waiting job (firing its OnFinished) or stops a running one.
  virtual void Cancel(TContentJob* job);
  // Pause holds a running job at its next pause point until Start resumes it.
  virtual void Pause(TContentJob* job);
  // Shutdown refuses further jobs, drops the waiting ones and stops the running ones; it
  // does not wait for them.
  virtual void Shutdown();

  int RunningCount() const;
  int WaitingCount() const;
  bool IsShuttingDown() const;

  int MaxThreads;
  // OnIdle fires on the last worker thread when the running list becomes empty.
  std::function<void(TContentJobManager&)> OnIdle;

protected:
  // JobFinished runs on the ending worker thread.
  virtual void JobFinished(TContentJob* job);

private:
  friend class TContentJobThread;

  void StartLocked(TContentJob* job, std::vector<TContentJob*>& started);
  void FireStarted(const std::vector<TContentJob*>& started);
  void ReapFinished();
  TContentJobThread* FindThread(TContentJob* job) const;

  mutable std::mutex fLock; // the two lists, the finished threads, the flag
  std::list<TJobRef<TContentJob>> fWaiting;
  std::vector<std::unique_ptr<TContentJobThread>> fRunning;
  std::vector<std::unique_ptr<TContentJobThread>> fFinished;
  bool fShuttingDown = false;
};

} // namespace qs
