// settings/current_settings.cpp: the process-wide pointer to the preferences in force.
//
// The pointer is swapped under a mutex held only to copy or replace it. (libstdc++ 12 builds
// std::atomic<std::shared_ptr> on a lock bit that ThreadSanitizer cannot see, so the plain mutex
// keeps the race checkers quiet at no measurable cost.)
#include "settings/current_settings.h"

#include <mutex>

namespace qs {
namespace {

struct TSlot {
  std::mutex Lock;
  std::shared_ptr<const TConfiguration> Settings = std::make_shared<const TConfiguration>();
};

TSlot& Slot() {
  static TSlot slot;
  return slot;
}

} // namespace

std::shared_ptr<const TConfiguration> CurrentSettings() {
  TSlot& slot = Slot();
  const std::lock_guard lock(slot.Lock);
  return slot.Settings;
}

void PublishSettings(TConfiguration settings) {
  auto next = std::make_shared<const TConfiguration>(std::move(settings));
  TSlot& slot = Slot();
  {
    const std::lock_guard lock(slot.Lock);
    slot.Settings.swap(next);
  }
  // `next` now holds the previous set; it is freed here, outside the lock, unless a reader
  // still holds it.
}

} // namespace qs
