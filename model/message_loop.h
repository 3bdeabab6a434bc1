// model/message_loop.h: TMessageLoop, the notifier of a front end without windows (the
// command line, tests): it delivers the messages that belong to the main thread there, as
// the desktop program's adapter does, and handles the others in place.
//
// Send from the loop's own thread is handled at once. Send from another thread of a message
// that must run on the main thread (update finished, content changed, queue node, start
// waiting) is queued and waits until the loop has handled it, so the node it names stays
// valid meanwhile; any other Send (repaints, state changes, news added) is handled on the
// calling thread, so the handler must be safe to call from several threads for those.
// Post always queues.
//
//   TMessageLoop loop([&](TMessageId id, TMessageParam w, TMessageParam l) { ... });
//   node.StartUpdate(&loop);
//   loop.RunUntil([] { return TUpdateScheduler::Idle(); });
#pragma once

#include "foundation/base/notifier.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace qs {

class TMessageLoop : public INotifier {
public:
  using THandler = std::function<TMessageParam(TMessageId, TMessageParam, TMessageParam)>;

  // The thread that constructs the loop is its main thread.
  explicit TMessageLoop(THandler handler);
  ~TMessageLoop() override;

  TMessageParam Send(TMessageId id, TMessageParam wParam, TMessageParam lParam) override;
  void Post(TMessageId id, TMessageParam wParam, TMessageParam lParam) override;

  // ProcessMessages handles what is queued, waiting up to wait for the first message;
  // returns how many it handled. Only the main thread calls it.
  int ProcessMessages(std::chrono::milliseconds wait);
  // RunUntil handles messages until done holds (checked before waiting and after each
  // message), or until timeout passed; false on a time-out.
  bool RunUntil(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::hours(24));

  // IsMainThreadMessage: the message is handled on the main thread.
  static bool IsMainThreadMessage(TMessageId id);

private:
  struct TQueued {
    TMessageId Id;
    TMessageParam WParam;
    TMessageParam LParam;
    // Set for a Send: the sender waits until Done, then reads Answer.
    std::shared_ptr<struct TReply> Reply;
  };

  void Enqueue(TQueued message);

  THandler fHandler;
  std::thread::id fMainThread;
  std::mutex fLock;
  std::condition_variable fArrived;
  std::deque<TQueued> fQueue;
};

} // namespace qs
