// forms/unread_walk.h: the circular walk over the channel tree's rows that "Next Unread" and
// "Previous Unread" make when the current list holds no further unread news.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace qs {

// WalkCircular visits the rows after start (before it when backward), wrapping around, and
// ends with start itself: one full turn, every row once. Without a start it visits every row
// from the first (the last when backward). It stops at, and returns, the first row that
// accept takes; none after the full turn.
std::optional<size_t> WalkCircular(size_t count, std::optional<size_t> start, bool forward,
                                   const std::function<bool(size_t)>& accept);

} // namespace qs
