// Tests of content jobs and the job manager: limits, queue order, failures, cancelling,
// pausing and shutdown, with jobs whose items block until the test lets them go.
#include "transfer/content_job_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace qs {
namespace {

using namespace std::chrono_literals;

// A gate that items wait at until the test opens it.
class TGate {
public:
  void Open() {
    std::lock_guard guard(fLock);
    fOpen = true;
    fChanged.notify_all();
  }
  void Wait() {
    std::unique_lock guard(fLock);
    fChanged.wait(guard, [&] { return fOpen; });
  }

private:
  std::mutex fLock;
  std::condition_variable fChanged;
  bool fOpen = false;
};

// Waits up to five seconds for a condition that another thread makes true.
template <typename F> bool Eventually(F condition) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Records the items it processes; an item named "fail" throws, "block" waits at the gate,
// and an aborted transfer ends the wait.
class TRecordingJob : public TContentJob {
public:
  explicit TRecordingJob(TGate* gate = nullptr) : fGate(gate) {}

  std::vector<std::string> Processed() {
    std::lock_guard guard(fLock);
    return fProcessed;
  }
  std::atomic<bool> Aborted{false};
  std::atomic<int> Finished{0};
  std::atomic<int> Entered{0}; // items whose processing began

protected:
  void ProcessItem(const TJobItem& item, IByteSink& stream) override {
    ++Entered;
    if (fGate && item.Url == "block")
      fGate->Wait();
    if (item.Url == "fail")
      throw std::runtime_error("item failed");
    stream.Write(item.Url);
    std::lock_guard guard(fLock);
    fProcessed.push_back(item.Url);
  }
  void AbortTransfer() override {
    Aborted = true;
    if (fGate)
      fGate->Open();
  }

private:
  TGate* fGate;
  std::mutex fLock;
  std::vector<std::string> fProcessed;
};

TJobRef<TRecordingJob> NewJob(TGate* gate, std::initializer_list<const char*> urls) {
  auto job = MakeJob<TRecordingJob>(gate);
  for (const char* url : urls)
    job->AddItem(url);
  TRecordingJob* raw = job.get();
  job->OnFinished = [raw](TContentJob&) {
    ++raw->Finished;
  };
  return job;
}

TEST(ContentJobManagerTest, RunsAtMostMaxThreadsAndStartsWaitingJobsInOrder) {
  TGate gate;
  TContentJobManager manager(10);
  std::vector<TJobRef<TRecordingJob>> jobs;
  for (int i = 0; i < 12; ++i)
    jobs.push_back(NewJob(&gate, {"block"}));
  for (auto& job : jobs)
    manager.Enqueue(job.get());
  EXPECT_EQ(manager.RunningCount(), 10);
  EXPECT_EQ(manager.WaitingCount(), 2);
  EXPECT_EQ(jobs[10]->State(), TJobState::Waiting);

  // Enqueueing a waiting or running job again changes nothing.
  manager.Enqueue(jobs[11].get());
  manager.Enqueue(jobs[0].get());
  EXPECT_EQ(manager.WaitingCount(), 2);

  gate.Open();
  ASSERT_TRUE(Eventually([&] { return manager.RunningCount() == 0; }));
  for (auto& job : jobs) {
    EXPECT_EQ(job->Processed(), std::vector<std::string>{"block"});
    EXPECT_EQ(job->State(), TJobState::Idle);
    EXPECT_TRUE(Eventually([&] { return job->Finished == 1; }));
  }
}

TEST(ContentJobManagerTest, TheMostRecentlyAddedItemRunsFirst) {
  TGate gate;
  auto job = NewJob(&gate, {"A", "block", "C"}); // queue: C, block, A
  TContentJobManager manager;
  manager.Enqueue(job.get());
  ASSERT_TRUE(Eventually([&] { return job->Entered == 2; })); // "C" ran, "block" runs
  EXPECT_TRUE(job->AddItem("A"));                             // already queued: moves to the front
  EXPECT_TRUE(job->AddItem("D"));                             // new: goes to the front
  EXPECT_TRUE(job->PromoteItem("A"));
  gate.Open();
  ASSERT_TRUE(Eventually([&] { return job->Finished == 1; }));
  EXPECT_EQ(job->Processed(), (std::vector<std::string>{"C", "block", "A", "D"}));
  // A job whose queue ran empty is closed and takes no more items.
  EXPECT_TRUE(job->Closed());
  EXPECT_FALSE(job->AddItem("E"));
}

TEST(ContentJobManagerTest, AFailingItemDoesNotStopTheNextOne) {
  auto job = NewJob(nullptr, {"good", "fail"}); // "fail" runs first
  std::vector<std::string> itemErrors;
  job->OnItemError = [&](const TJobItem& item, IByteSink&) {
    itemErrors.push_back(item.Url);
  };
  std::string delivered;
  job->OnItemDone = [&](const TJobItem&, IByteSink& stream) {
    delivered = static_cast<TStringSink&>(stream).Data();
  };
  TContentJobManager manager;
  manager.Enqueue(job.get());
  ASSERT_TRUE(Eventually([&] { return job->Finished == 1; }));
  EXPECT_EQ(itemErrors, std::vector<std::string>{"fail"});
  EXPECT_EQ(job->Processed(), std::vector<std::string>{"good"});
  EXPECT_EQ(delivered, "good");
  EXPECT_EQ(job->State(), TJobState::Idle);
}

TEST(ContentJobManagerTest, CancelDropsAWaitingJobAndStopsARunningOne) {
  TGate gate;
  TContentJobManager manager(1);
  auto running = NewJob(&gate, {"later", "block"});
  auto waiting = NewJob(&gate, {"x"});
  manager.Enqueue(running.get());
  manager.Enqueue(waiting.get());
  ASSERT_EQ(manager.WaitingCount(), 1);

  manager.Cancel(waiting.get());
  EXPECT_EQ(manager.WaitingCount(), 0);
  EXPECT_EQ(waiting->Finished, 1);

  ASSERT_TRUE(Eventually([&] { return running->Entered == 1; }));
  manager.Cancel(running.get());
  ASSERT_TRUE(Eventually([&] { return running->Finished == 1; }));
  EXPECT_TRUE(running->Aborted);
  EXPECT_EQ(manager.RunningCount(), 0);
  EXPECT_TRUE(waiting->Processed().empty());
  // The stopped job finished its item in progress and dropped the rest.
  EXPECT_EQ(running->Processed(), std::vector<std::string>{"block"});
}

TEST(ContentJobManagerTest, PausedJobWaitsBetweenItemsUntilStarted) {
  TGate gate;
  TContentJobManager manager;
  auto job = NewJob(&gate, {"second", "block"});
  manager.Enqueue(job.get());
  ASSERT_TRUE(Eventually([&] { return job->Entered == 1; }));
  manager.Pause(job.get());
  gate.Open();
  ASSERT_TRUE(Eventually([&] { return job->Processed().size() == 1; }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(job->Processed().size(), 1u); // held before "second"
  manager.Start(job.get());
  ASSERT_TRUE(Eventually([&] { return job->Finished == 1; }));
  EXPECT_EQ(job->Processed(), (std::vector<std::string>{"block", "second"}));
}

TEST(ContentJobManagerTest, ShutdownStartsNothingAndReportsIdleAtTheEnd) {
  TGate gate;
  TContentJobManager manager(1);
  std::atomic<int> idle{0};
  manager.OnIdle = [&](TContentJobManager&) {
    ++idle;
  };
  auto running = NewJob(&gate, {"block"});
  auto waiting = NewJob(&gate, {"x"});
  manager.Enqueue(running.get());
  manager.Enqueue(waiting.get());
  manager.Shutdown();
  EXPECT_EQ(manager.WaitingCount(), 0);
  ASSERT_TRUE(Eventually([&] { return idle == 1; }));
  EXPECT_EQ(manager.RunningCount(), 0);
  manager.Enqueue(NewJob(&gate, {"y"}).get());
  EXPECT_EQ(manager.RunningCount(), 0);
  EXPECT_TRUE(waiting->Processed().empty());
}

TEST(ContentJobManagerTest, ReferencesKeepAJobAliveUntilTheLastOneGoes) {
  struct TCounted : TContentJob {
    explicit TCounted(bool* deleted) : fDeleted(deleted) {}
    ~TCounted() override { *fDeleted = true; }
    bool* fDeleted;
  };
  bool deleted = false;
  {
    auto job = MakeJob<TCounted>(&deleted);
    job->AddItem("a");
    TContentJobManager manager;
    manager.Enqueue(job.get());
  } // the manager joins its threads; the owner's reference goes last
  EXPECT_TRUE(deleted);
}

} // namespace
} // namespace qs
