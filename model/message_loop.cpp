// model/message_loop.cpp: the headless front end's message loop.
#include "model/message_loop.h"

#include <exception>

namespace qs {

// The sender and the main thread share this through a shared_ptr, so it stays alive for whichever
// side finishes last; Done lets the sender's wait ignore spurious wakeups.
struct TReply {
  std::mutex Lock;
  std::condition_variable Handled;
  bool Done = false;
  TMessageParam Answer = 0;
};

TMessageLoop::TMessageLoop(THandler handler)
    : fHandler(std::move(handler)), fMainThread(std::this_thread::get_id()) {}

TMessageLoop::~TMessageLoop() = default;

bool TMessageLoop::IsMainThreadMessage(TMessageId id) {
  return id == msg::kUpdateFinished || id == msg::kContentChanged || id == msg::kQueueNode ||
         id == msg::kStartWaiting;
}

TMessageParam TMessageLoop::Send(TMessageId id, TMessageParam wParam, TMessageParam lParam) {
  // On the main thread the message is handled directly, because queuing it would leave the main
  // thread waiting on itself.
  if (std::this_thread::get_id() == fMainThread || !IsMainThreadMessage(id)) {
    return fHandler(id, wParam, lParam);
  }
  auto reply = std::make_shared<TReply>();
  Enqueue({id, wParam, lParam, reply});
  std::unique_lock wait(reply->Lock);
  reply->Handled.wait(wait, [&] { return reply->Done; });
  return reply->Answer;
}

void TMessageLoop::Post(TMessageId id, TMessageParam wParam, TMessageParam lParam) {
  Enqueue({id, wParam, lParam, nullptr});
}

void TMessageLoop::Enqueue(TQueued message) {
  // Notified under the lock: once the main thread can take the message, the sender no
  // longer touches the loop, which may then go.
  std::lock_guard guard(fLock);
  fQueue.push_back(std::move(message));
  fArrived.notify_one();
}

int TMessageLoop::ProcessMessages(std::chrono::milliseconds wait) {
  std::deque<TQueued> batch;
  {
    std::unique_lock guard(fLock);
    // The wait ends as soon as something is queued; if time runs out with nothing queued, the
    // batch is empty and 0 is returned.
    fArrived.wait_for(guard, wait, [&] { return !fQueue.empty(); });
    // Swapping takes the whole queue under the lock, so handlers run without the lock, and
    // messages they queue wait for the next call.
    batch.swap(fQueue);
  }
  std::exception_ptr failure;
  for (TQueued& message : batch) {
    TMessageParam answer = 0;
    try {
      answer = fHandler(message.Id, message.WParam, message.LParam);
    } catch (...) {
      // Every sender is released; the first error goes on once the batch is through.
      if (!failure) {
        failure = std::current_exception();
      }
    }
    // The sender is released even when its handler threw; it then reads an answer of 0.
    if (message.Reply) {
      std::lock_guard guard(message.Reply->Lock);
      message.Reply->Answer = answer;
      message.Reply->Done = true;
      message.Reply->Handled.notify_all();
    }
  }
  if (failure) {
    // The error is rethrown only after every waiting sender in the batch has been released.
    std::rethrow_exception(failure);
  }
  return static_cast<int>(batch.size());
}

bool TMessageLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    // Waits are capped at 100 ms, so done is rechecked at least that often with no messages; a 250
    // ms timeout waits 100, 100, then 50 ms.
    ProcessMessages(std::min(left, std::chrono::milliseconds(100)));
  }
  return true;
}

} // namespace qs
