// transfer/content_job_manager.cpp: the waiting list, the running threads and their ends.
#include "transfer/content_job_manager.h"

#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

namespace qs {

TContentJobThread::TContentJobThread(TJobRef<TContentJob> job, TContentJobManager* manager)
    : fJob(std::move(job)), fManager(manager) {}

// Destroying a std::thread that can still be joined terminates the process, so the destructor
// joins first; Join skips the join when the worker itself runs this destructor, because a thread
// cannot join itself.
TContentJobThread::~TContentJobThread() {
  Join();
}

void TContentJobThread::Run() {
  // The lambda captures this, so the object must outlive the thread; the destructor's join ensures
  // that.
  fThread = std::thread([this] { Body(); });
}

void TContentJobThread::Join() {
  if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
    fThread.join();
}

void TContentJobThread::Body() {
  // Background transfers yield to the user interface and the channel updates.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
  try {
    fJob->Execute();
  } catch (...) {
    // An error escaping the job ends only this thread.
  }
  TJobRef<TContentJob> job = fJob; // keeps the job alive through the end notifications
  // Without a manager, the thread itself does what JobFinished would: it marks the job Idle and
  // fires OnFinished.
  if (fManager) {
    fManager->JobFinished(job.get());
  } else {
    job->SetState(TJobState::Idle);
    if (job->OnFinished)
      job->OnFinished(*job);
  }
}

TContentJobManager::TContentJobManager(int maxThreads) : MaxThreads(maxThreads) {}

TContentJobManager::~TContentJobManager() {
  // Shutdown stops the running jobs. The loop then polls every 5 ms, collecting the thread objects
  // that each ending job moves into fFinished, until no job runs.
  Shutdown();
  std::vector<std::unique_ptr<TContentJobThread>> threads;
  for (;;) {
    {
      std::lock_guard guard(fLock);
      for (auto& thread : fFinished)
        threads.push_back(std::move(thread));
      fFinished.clear();
      if (fRunning.empty())
        break;
      // Wait for the running threads without holding the lock: they need it to finish.
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  threads.clear(); // joins
  std::lock_guard guard(fLock);
  fFinished.clear();
}

// This is a linear search of the running list by job address, so waiting jobs are not found. Every
// caller holds fLock.
TContentJobThread* TContentJobManager::FindThread(TContentJob* job) const {
  for (const auto& thread : fRunning)
    if (&thread->Job() == job)
      return thread.get();
  return nullptr;
}

int TContentJobManager::RunningCount() const {
  std::lock_guard guard(fLock);
  return static_cast<int>(fRunning.size());
}

int TContentJobManager::WaitingCount() const {
  std::lock_guard guard(fLock);
  return static_cast<int>(fWaiting.size());
}

bool TContentJobManager::IsShuttingDown() const {
  std::lock_guard guard(fLock);
  return fShuttingDown;
}

// JobFinished moves a thread into fFinished before it fires OnFinished. If that callback calls
// Enqueue, this runs on that very worker. Its own entry is put back rather than destroyed, since
// it cannot join itself and destroying a joinable thread terminates.
void TContentJobManager::ReapFinished() {
  std::vector<std::unique_ptr<TContentJobThread>> done;
  {
    std::lock_guard guard(fLock);
    auto self = std::find_if(fFinished.begin(), fFinished.end(), [](const auto& thread) {
      return thread->Id() == std::this_thread::get_id();
    });
    std::unique_ptr<TContentJobThread> keep;
    if (self != fFinished.end())
      keep = std::move(*self);
    for (auto& thread : fFinished)
      if (thread)
        done.push_back(std::move(thread));
    fFinished.clear();
    if (keep)
      fFinished.push_back(std::move(keep));
  }
  // Joining outside the lock matters: an ending worker needs fLock in JobFinished, so joining
  // while holding it could deadlock.
  done.clear(); // joins the threads outside the lock
}

// The caller holds fLock. Started jobs are only collected in `started`, so that OnStart and the
// thread start happen after the lock is released. The thread limit is not checked here.
void TContentJobManager::StartLocked(TContentJob* job, std::vector<TContentJob*>& started) {
  if (fShuttingDown)
    return;
  if (FindThread(job)) {
    // A job that is already running is not started twice. If it is paused, it is resumed instead.
    if (job->State() == TJobState::Paused)
      job->Resume();
    return;
  }
  auto thread = std::make_unique<TContentJobThread>(TJobRef<TContentJob>(job), this);
  // The waiting list's reference goes once the thread holds its own.
  fWaiting.remove_if([&](const TJobRef<TContentJob>& waiting) { return waiting.get() == job; });
  // The state is Running before OnStart fires and before the worker begins.
  job->SetState(TJobState::Running);
  fRunning.push_back(std::move(thread));
  started.push_back(job);
}

void TContentJobManager::FireStarted(const std::vector<TContentJob*>& started) {
  // OnStart fires before the worker begins, outside the manager lock.
  for (TContentJob* job : started) {
    if (job->OnStart)
      job->OnStart(*job);
    std::lock_guard guard(fLock);
    // The thread is looked up again under the lock rather than kept as a pointer across the
    // OnStart callback.
    if (TContentJobThread* thread = FindThread(job))
      thread->Run();
  }
}

void TContentJobManager::Enqueue(TContentJob* job) {
  if (!job)
    return;
  // Ended threads are joined first, so each call frees what earlier jobs left behind.
  ReapFinished();
  std::vector<TContentJob*> started;
  {
    std::lock_guard guard(fLock);
    if (fShuttingDown || FindThread(job))
      return;
    if (std::any_of(fWaiting.begin(), fWaiting.end(),
                    [&](const TJobRef<TContentJob>& waiting) { return waiting.get() == job; }))
      return;
    // For example, with MaxThreads 10 and 10 jobs running, an eleventh job is appended to the
    // waiting list and marked Waiting.
    if (static_cast<int>(fRunning.size()) < MaxThreads) {
      StartLocked(job, started);
    } else {
      fWaiting.emplace_back(job);
      job->SetState(TJobState::Waiting);
    }
  }
  FireStarted(started);
}

void TContentJobManager::Start(TContentJob* job) {
  if (!job)
    return;
  ReapFinished();
  std::vector<TContentJob*> started;
  {
    std::lock_guard guard(fLock);
    // When the job was waiting, StartLocked also removes it from the waiting list.
    StartLocked(job, started);
  }
  FireStarted(started);
}

void TContentJobManager::Cancel(TContentJob* job) {
  if (!job)
    return;
  TJobRef<TContentJob> dropped;
  {
    std::lock_guard guard(fLock);
    auto waiting = std::find_if(fWaiting.begin(), fWaiting.end(),
                                [&](const TJobRef<TContentJob>& w) { return w.get() == job; });
    if (waiting != fWaiting.end()) {
      // The reference is moved out of the list, so the job stays alive through the OnFinished call
      // made after unlocking.
      dropped = std::move(*waiting);
      fWaiting.erase(waiting);
    } else if (!FindThread(job)) {
      // If the job neither waits nor runs, nothing happens.
      return;
    }
  }
  if (dropped) {
    dropped->SetState(TJobState::Idle);
    if (dropped->OnFinished)
      dropped->OnFinished(*dropped);
    return;
  }
  // A running job is only asked to stop. Its thread later reaches JobFinished, which sets Idle and
  // fires OnFinished.
  job->Stop();
}

void TContentJobManager::Pause(TContentJob* job) {
  if (!job)
    return;
  std::lock_guard guard(fLock);
  // Only running jobs change state; a waiting job stays Waiting.
  if (FindThread(job))
    job->SetState(TJobState::Paused);
}

void TContentJobManager::JobFinished(TContentJob* job) {
  bool idle;
  std::vector<TContentJob*> started;
  {
    std::lock_guard guard(fLock);
    for (auto it = fRunning.rbegin(); it != fRunning.rend(); ++it) {
      if (&(*it)->Job() == job) {
        // The thread object cannot be destroyed here, because this code runs on it. It is parked
        // in fFinished for a later ReapFinished or the destructor.
        fFinished.push_back(std::move(*it));
        // std::next(it).base() turns the reverse iterator into a forward one at the same element,
        // which is now an empty pointer.
        fRunning.erase(std::next(it).base());
        break;
      }
    }
    // At most one waiting job starts per ending job: the front of the list, which is the oldest in
    // arrival order.
    if (!fShuttingDown && static_cast<int>(fRunning.size()) < MaxThreads && !fWaiting.empty())
      StartLocked(fWaiting.front().get(), started);
    // Idle is decided under the lock. The next job's OnStart fires before this job's OnFinished.
    idle = fRunning.empty();
  }
  FireStarted(started);
  job->SetState(TJobState::Idle);
  if (job->OnFinished)
    job->OnFinished(*job);
  if (idle && OnIdle)
    OnIdle(*this);
}

void TContentJobManager::Shutdown() {
  std::list<TJobRef<TContentJob>> dropped;
  std::vector<TJobRef<TContentJob>> running;
  {
    std::lock_guard guard(fLock);
    fShuttingDown = true;
    // Swapping empties the waiting list under the lock. The dropped jobs get neither OnFinished
    // nor a state change; their references are just released at the end.
    dropped.swap(fWaiting);
    for (const auto& thread : fRunning)
      running.emplace_back(&thread->Job());
  }
  // Stop is called outside the lock. The references in `running` keep each job alive through the
  // call.
  for (auto& job : running)
    job->Stop();
  dropped.clear();
}

} // namespace qs
