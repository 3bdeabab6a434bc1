// model/clock.cpp: the installed clock of the data model.
#include "model/clock.h"

#include <atomic>

namespace qs {
namespace {

std::atomic<const TClock*> gClock{nullptr};

} // namespace

TDateTime ModelNow() {
  const TClock* clock = gClock.load(std::memory_order_acquire);
  return clock != nullptr ? clock->Now() : Now();
}

void SetModelClock(const TClock* clock) {
  gClock.store(clock, std::memory_order_release);
}

} // namespace qs
