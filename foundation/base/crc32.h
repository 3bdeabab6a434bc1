// foundation/base/crc32.h: CRC-32 (the zlib polynomial) over bytes, continuable across calls.
#pragma once

#include <cstdint>
#include <string_view>

namespace qs {

// Crc32 extends a running checksum (0 to start) with the given bytes.
uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);

} // namespace qs
