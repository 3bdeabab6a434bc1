// shell/window_notifier.cpp: delivering the core's messages on the main thread.
#include "shell/window_notifier.h"

#include <QMetaObject>
#include <QThread>

namespace qs {
namespace {

// IsQueuedFromThreads: one of the messages queued when sent from another thread.
bool IsQueuedFromThreads(TMessageId id) {
  // These messages only mark views for the next refresh, so a sender on another thread need not
  // wait for them.
  switch (id) {
  case msg::kNodeStateChanged:
  case msg::kNodeRepaint:
  case msg::kNewsAdded:
  case msg::kNewsChanged:
  case msg::kNewsRemoved:
  case msg::kNewsAddedOrChanged:
    return true;
  default:
    return false;
  }
}

} // namespace

TWindowNotifier::TWindowNotifier(QObject* context) {
  // Queued invocations on fReceiver run on the context's thread, and Send compares the caller's
  // thread against it.
  fReceiver.moveToThread(context->thread());
}

void TWindowNotifier::SetHandler(THandler handler) {
  fHandler = std::move(handler);
}

TMessageParam TWindowNotifier::Send(TMessageId id, TMessageParam wParam, TMessageParam lParam) {
  if (QThread::currentThread() == fReceiver.thread()) {
    // On the receiver's own thread the handler is called directly; a blocking queued call from
    // that thread would wait on itself.
    return Deliver(id, wParam, lParam);
  }
  if (IsQueuedFromThreads(id)) {
    // Posted with 0 in place of lParam, so the item it names is not used after Send returns; the
    // sender gets 0.
    Post(id, wParam, 0);
    return 0;
  }
  TMessageParam answer = 0;
  // The caller waits until the lambda has run, which keeps the captured references and `answer`
  // alive meanwhile.
  QMetaObject::invokeMethod(
      &fReceiver, [&] { answer = Deliver(id, wParam, lParam); }, Qt::BlockingQueuedConnection);
  return answer;
}

void TWindowNotifier::Post(TMessageId id, TMessageParam wParam, TMessageParam lParam) {
  QMetaObject::invokeMethod(
      &fReceiver, [this, id, wParam, lParam] { Deliver(id, wParam, lParam); },
      Qt::QueuedConnection);
}

TMessageParam TWindowNotifier::Deliver(TMessageId id, TMessageParam wParam, TMessageParam lParam) {
  return fHandler ? fHandler(id, wParam, lParam) : 0;
}

} // namespace qs
