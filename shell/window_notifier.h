// shell/window_notifier.h: TWindowNotifier, the notifier of the desktop program. Messages
// reach the handler on the main thread: a Send from another thread waits until the main
// thread has handled it (so the node or item it names stays valid meanwhile), a Post is
// queued. The main thread never waits for an update thread while it could be sending, so
// the blocking send cannot deadlock.
//
// The messages that update threads send for every item (news added, changed, removed) and
// for every step of their progress (repaint, state changed) only mark the window's views for
// its next refresh: sent from another thread they are queued, with their node (nodes live
// until the program ends) and without their item, so that an update does not wait for the
// main thread at every step.
#pragma once

#include "foundation/base/notifier.h"

#include <QObject>

#include <functional>

namespace qs {

class TWindowNotifier : public INotifier {
public:
  using THandler = std::function<TMessageParam(TMessageId, TMessageParam, TMessageParam)>;

  // The notifier delivers on the thread of `context` (the main thread's application object).
  explicit TWindowNotifier(QObject* context);

  // SetHandler replaces the receiver (none: messages are answered with 0).
  void SetHandler(THandler handler);

  TMessageParam Send(TMessageId id, TMessageParam wParam, TMessageParam lParam) override;
  void Post(TMessageId id, TMessageParam wParam, TMessageParam lParam) override;

private:
  TMessageParam Deliver(TMessageId id, TMessageParam wParam, TMessageParam lParam);

  // fReceiver carries the queued deliveries on the context's thread; messages still queued
  // when the notifier goes are dropped with it instead of reaching a freed notifier.
  QObject fReceiver;
  THandler fHandler;
};

} // namespace qs
