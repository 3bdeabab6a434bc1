// model/node_update_thread.cpp: the update thread base: start, stop, the end message.
#include "model/node_update_thread.h"

#include "model/model_roots.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace qs {
namespace {

// LowerThreadPriority gives the calling thread a lower scheduling priority, so that updates
// never make the window sluggish. A refusal leaves the priority as it was.
void LowerThreadPriority() {
  const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), current + 2);
}

// TUpdateWorkers keeps the threads of ended updates for the next ones: a round of a thousand
// updates would otherwise create and end a thousand threads, which costs more than checking
// a feed that answers "not modified". A thread left idle for a minute ends.
class TUpdateWorkers {
public:
  static TUpdateWorkers& Shared() {
    // Never freed: idle threads may still wait on it while the program ends.
    static auto* workers = new TUpdateWorkers;
    return *workers;
  }

  // Run runs body on an idle thread, or on a new one when none is idle.
  void Run(std::function<void()> body) {
    {
      std::lock_guard guard(fLock);
      if (!fIdle.empty()) {
        TIdle* idle = fIdle.back();
        fIdle.pop_back();
        idle->Body = std::move(body);
        idle->Wake.notify_one();
        return;
      }
    }
    std::thread([this, first = std::move(body)]() mutable { Serve(std::move(first)); }).detach();
  }

private:
  static constexpr size_t kMaxIdle = 32;
  static constexpr std::chrono::seconds kIdleTime{60};

  struct TIdle {
    std::condition_variable Wake;
    std::function<void()> Body;
  };

  void Serve(std::function<void()> body) {
    LowerThreadPriority();
    TIdle idle;
    while (body) {
      body();
      body = nullptr; // lets go of what the update held before waiting for the next
      std::unique_lock guard(fLock);
      if (fIdle.size() >= kMaxIdle) {
        return;
      }
      fIdle.push_back(&idle);
      if (!idle.Wake.wait_for(guard, kIdleTime, [&] { return idle.Body != nullptr; })) {
        std::erase(fIdle, &idle);
        return;
      }
      body = std::move(idle.Body);
      idle.Body = nullptr;
    }
  }

  std::mutex fLock;
  std::vector<TIdle*> fIdle;
};

} // namespace

TNodeUpdateThread::TNodeUpdateThread(TNodeItem& node) : fNode(node) {}

TNodeUpdateThread::~TNodeUpdateThread() {
  EndThread();
}

void TNodeUpdateThread::EndThread() {
  fStop.request_stop();
  JoinOrRelease();
}

void TNodeUpdateThread::Start() {
  if (fStarted) {
    return;
  }
  TUpdateWorkers::Shared().Run([this, end = fEnd] {
    {
      std::lock_guard guard(end->Lock);
      end->Thread = std::this_thread::get_id();
    }
    Run();
    // Nothing of the object may be touched from here on: the handler of the end message
    // may have freed it.
    std::lock_guard guard(end->Lock);
    end->Ended = true;
    end->Thread = {}; // the thread goes on to other updates
    end->Changed.notify_all();
  });
  fStarted = true;
  fAttached = true;
}

void TNodeUpdateThread::Run() {
  try {
    Execute();
  } catch (...) {
    // Errors of an update end in the node's status text where they arose; whatever
    // escapes must not end the program.
  }
  try {
    Terminated();
  } catch (...) {
  }
  INotifier* window = fNode.Notifier();
  TNodeItem* node = &fNode;
  const std::shared_ptr<TEndState> end = fEnd;
  bool send = false;
  {
    std::lock_guard guard(end->Lock);
    end->BodyDone = true;
    send = !end->Suppress && window != nullptr;
    end->Sending = send;
    end->Changed.notify_all();
  }
  if (send) {
    window->Send(msg::kUpdateFinished, ToParam(node), 0);
  }
}

void TNodeUpdateThread::Stop(bool wait) {
  const bool join = wait && fAttached && !OnOwnThread();
  if (join) {
    // Whoever waits for the thread gets no end message: it may be the very thread that
    // would have to handle it.
    std::lock_guard guard(fEnd->Lock);
    fEnd->Suppress = true;
  }
  fStop.request_stop();
  Interrupt();
  if (!join) {
    return;
  }
  JoinOrRelease();
  // Without its end message the node would stay in the running queue.
  Roots().RunningQueue().Remove(&fNode);
}

bool TNodeUpdateThread::OnOwnThread() const {
  std::lock_guard guard(fEnd->Lock);
  return fEnd->Thread == std::this_thread::get_id();
}

void TNodeUpdateThread::JoinOrRelease() {
  if (!fAttached) {
    return;
  }
  fAttached = false;
  if (OnOwnThread()) {
    return;
  }
  std::unique_lock guard(fEnd->Lock);
  if (fEnd->Sending && !fEnd->Ended) {
    // The thread waits in its end message, possibly for a handler that is freeing it; it
    // ends by itself once the message is handled.
    return;
  }
  fEnd->Suppress = true;
  fEnd->Changed.wait(guard, [this] { return fEnd->Ended; });
}

} // namespace qs
