// model/node_update_thread.cpp: the update thread base: start, stop, the end message.
#include "model/node_update_thread.h"

#include "model/model_roots.h"

#include <sys/resource.h>
#include <unistd.h>

namespace qs {
namespace {

// LowerThreadPriority gives the calling thread a lower scheduling priority, so that updates
// never make the window sluggish. A refusal leaves the priority as it was.
void LowerThreadPriority() {
  const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), current + 2);
}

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
  if (fThread.joinable()) {
    return;
  }
  fThread = std::thread([this, end = fEnd] {
    LowerThreadPriority();
    Run();
    // Nothing of the object may be touched from here on: the handler of the end message
    // may have freed it.
    std::lock_guard guard(end->Lock);
    end->Sent = true;
    end->Changed.notify_all();
  });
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
  const bool join = wait && fThread.joinable() && !OnOwnThread();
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
  return fThread.get_id() == std::this_thread::get_id();
}

void TNodeUpdateThread::JoinOrRelease() {
  if (!fThread.joinable()) {
    return;
  }
  if (OnOwnThread()) {
    fThread.detach();
    return;
  }
  {
    std::lock_guard guard(fEnd->Lock);
    if (fEnd->Sending && !fEnd->Sent) {
      // The thread waits in its end message, possibly for a handler that is freeing it; it
      // ends by itself once the message is handled.
      fThread.detach();
      return;
    }
    fEnd->Suppress = true;
  }
  fThread.join();
}

} // namespace qs
