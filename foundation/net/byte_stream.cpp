// foundation/net/byte_stream.cpp: the in-memory byte source.
#include "foundation/net/byte_stream.h"

#include <algorithm>
#include <cstring>

namespace qs {

std::size_t TStringSource::Read(char* buffer, std::size_t size) {
  // The copy never runs past the end, and fPosition never exceeds fData.size(). Once at the end,
  // Read copies nothing and returns 0.
  const std::size_t count = std::min(size, fData.size() - fPosition);
  std::memcpy(buffer, fData.data() + fPosition, count);
  fPosition += count;
  return count;
}

} // namespace qs
