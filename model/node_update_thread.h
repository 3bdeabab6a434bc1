// model/node_update_thread.h: TNodeUpdateThread, the base of every channel kind's update
// thread: one update of one node on a thread of its own, stopped on request, announcing its
// end to the node's window with the update-finished message (1136).
//
// The thread object belongs to its node (TNodeItem keeps it from StartUpdate to UpdateDone),
// never to itself. The window usually frees it while handling the update-finished message,
// that is while the thread still waits in that Send; the destructor therefore lets a
// thread that is only delivering its end message finish on its own instead of joining it.
// A thread stopped with wait (the node goes away) ends without the message, and the node
// leaves the running queue, so that a message already on its way names no running node
// (the scheduler ignores it).
#pragma once

#include "model/node_item.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace qs {

class TNodeUpdateThread : public INodeUpdateThread {
public:
  explicit TNodeUpdateThread(TNodeItem& node);
  ~TNodeUpdateThread() override;
  TNodeUpdateThread(const TNodeUpdateThread&) = delete;
  TNodeUpdateThread& operator=(const TNodeUpdateThread&) = delete;

  // Start runs Execute on a thread of its own at a lowered priority: one that an ended update
  // left idle, or a new one.
  void Start() override;
  // Stop asks the update to end and interrupts what it waits for (Interrupt). With wait it
  // returns once the thread has ended, which then sends no end message.
  void Stop(bool wait) final;

  TNodeItem& Node() const { return fNode; }

protected:
  // Execute is the update itself; an exception escaping it is swallowed.
  virtual void Execute() = 0;
  // Terminated is the termination hook, run on the thread after Execute and before the
  // update-finished message.
  virtual void Terminated() {}
  // Interrupt wakes the update after a stop was asked for (a subclass disconnects its
  // client); any thread may call it.
  virtual void Interrupt() {}
  // EndThread asks the thread to end and waits for it (or lets it finish delivering its end
  // message); a subclass whose Execute uses members of its own calls it in its destructor.
  void EndThread();
  // StopRequested is true once Stop was called.
  bool StopRequested() const { return fStop.stop_requested(); }
  std::stop_token StopToken() const { return fStop.get_token(); }

private:
  // TEndState is shared with the running thread, so that the thread can record that its
  // end message was handled even when the object is gone by then.
  struct TEndState {
    std::mutex Lock;
    std::condition_variable Changed;
    bool BodyDone = false;  // Execute and Terminated have returned
    bool Suppress = false;  // end without the update-finished message
    bool Sending = false;   // the update-finished message is being delivered
    bool Ended = false;     // the thread is done with the update (and its message)
    std::thread::id Thread; // the thread running the update, once it runs
  };

  void Run();
  // JoinOrRelease waits for the thread, or lets it go when it only delivers its end
  // message (waiting then could wait for the very handler that is freeing it).
  void JoinOrRelease();
  bool OnOwnThread() const;

  TNodeItem& fNode;
  std::stop_source fStop;
  std::shared_ptr<TEndState> fEnd = std::make_shared<TEndState>();
  bool fStarted = false;  // Start ran: an update thread is started only once
  bool fAttached = false; // the running update has not been waited for or let go yet
};

} // namespace qs
