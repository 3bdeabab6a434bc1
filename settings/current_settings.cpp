// settings/current_settings.cpp: the process-wide, atomically swapped pointer to the preferences
// in force.
#include "settings/current_settings.h"

#include <atomic>

namespace qs {
namespace {

std::atomic<std::shared_ptr<const TConfiguration>>& Slot() {
  static std::atomic<std::shared_ptr<const TConfiguration>> slot{
      std::make_shared<const TConfiguration>()};
  return slot;
}

} // namespace

std::shared_ptr<const TConfiguration> CurrentSettings() {
  return Slot().load(std::memory_order_acquire);
}

void PublishSettings(TConfiguration settings) {
  Slot().store(std::make_shared<const TConfiguration>(std::move(settings)),
               std::memory_order_release);
}

} // namespace qs
