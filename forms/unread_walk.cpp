// forms/unread_walk.cpp: the circular walk over the tree rows.
#include "forms/unread_walk.h"

namespace qs {

std::optional<size_t> WalkCircular(size_t count, std::optional<size_t> start, bool forward,
                                   const std::function<bool(size_t)>& accept) {
  if (count == 0) {
    return std::nullopt;
  }
  // Without a start, walking begins one step before the first row visited: count - 1 forward, so
  // the first step wraps to row 0, and 0 backward, so it wraps to count - 1. The % count brings a
  // start past the end back into range. For example, count 5, start 3, forward visits 4, 0, 1, 2,
  // 3.
  size_t row = start.value_or(forward ? count - 1 : 0) % count;
  for (size_t step = 0; step < count; ++step) {
    row = forward ? (row + 1) % count : (row + count - 1) % count;
    if (accept(row)) {
      return row;
    }
  }
  return std::nullopt;
}

} // namespace qs
