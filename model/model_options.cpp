// model/model_options.cpp: the current settings snapshot of the data model.
#include "model/model_options.h"

#include <mutex>

namespace qs {
namespace {

// Guards the shared pointer itself. A reader copies it under this lock, so the snapshot it
// receives stays alive even after SetModelOptions swaps in a new one.
std::mutex gOptionsLock;

std::shared_ptr<const TModelOptions>& CurrentOptions() {
  static std::shared_ptr<const TModelOptions> current = std::make_shared<TModelOptions>();
  return current;
}

} // namespace

std::shared_ptr<const TModelOptions> ModelOptions() {
  std::lock_guard guard(gOptionsLock);
  return CurrentOptions();
}

void SetModelOptions(const TModelOptions& options) {
  // The copy is made before locking, so the lock covers only the pointer swap and never the
  // copying of the strings.
  auto next = std::make_shared<const TModelOptions>(options);
  std::lock_guard guard(gOptionsLock);
  CurrentOptions() = std::move(next);
}

} // namespace qs
