// foundation/net/transfer_events.h: progress reports of one body transfer.
//
// Both clients report the body they receive (or, for an upload, send) the same way: a
// start with the size the server or the source announced, progress with the bytes so far,
// and an end once the whole body has passed. A handler that is empty is not called. The
// handlers run on the thread that runs the transfer; one that throws fails the transfer
// with its exception.
#pragma once

#include <cstdint>
#include <functional>

namespace qs {

struct TTransferEvents {
  // OnBegin: the body starts; `announced` is its size, or -1 when nobody announced one.
  std::function<void(std::int64_t announced)> OnBegin;
  // OnProgress: `done` bytes of the body have passed so far.
  std::function<void(std::int64_t done)> OnProgress;
  // OnEnd: the body is complete (not called when the transfer fails).
  std::function<void()> OnEnd;
};

} // namespace qs
