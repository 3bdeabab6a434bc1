// foundation/base/crc32.cpp: CRC-32 through zlib.
#include "foundation/base/crc32.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace qs {

uint32_t Crc32(std::string_view bytes, uint32_t crc) {
  uLong value = crc;
  const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
  size_t left = bytes.size();
  while (left > 0) {
    // zlib's crc32 takes its length as uInt, so longer inputs are fed in chunks no bigger than
    // uInt's maximum, with each chunk continuing the running value.
    const uInt chunk = static_cast<uInt>(std::min<size_t>(left, std::numeric_limits<uInt>::max()));
    value = crc32(value, data, chunk);
    data += chunk;
    left -= chunk;
  }
  return static_cast<uint32_t>(value);
}

} // namespace qs
