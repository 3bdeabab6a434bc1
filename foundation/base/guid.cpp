// foundation/base/guid.cpp: creating, parsing and laying out GUIDs.
#include "foundation/base/guid.h"

#include "foundation/base/format.h"

#include <pthread.h>
#include <sys/random.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

namespace qs {
namespace {

void RandomBytes(uint8_t* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = getrandom(out + done, size - done, 0);
    if (got > 0) {
      done += static_cast<size_t>(got);
      continue;
    }
    // getrandom is unavailable or interrupted for good: fall back to the C++ source.
    std::random_device device;
    for (; done < size; ++done)
      out[done] = static_cast<uint8_t>(device());
  }
}

// gForks counts the forks of this process, so that a forked child never hands out the
// random bytes its parent holds in reserve (they would make the same GUIDs twice).
std::atomic<unsigned> gForks{0};

// ReservedRandomBytes hands out bytes from a block read from the system at once: a thread
// that creates many GUIDs (an update takes one for each new item) calls the system once
// for 64 of them instead of once each.
void ReservedRandomBytes(uint8_t* out, size_t size) {
  struct TReserve {
    std::array<uint8_t, 1024> Bytes;
    size_t Used = sizeof Bytes;
    unsigned Forks = 0;
  };
  static std::once_flag watchForks;
  std::call_once(watchForks, [] { pthread_atfork(nullptr, nullptr, [] { ++gForks; }); });
  thread_local TReserve reserve;
  const unsigned forks = gForks.load(std::memory_order_relaxed);
  if (reserve.Forks != forks || reserve.Bytes.size() - reserve.Used < size) {
    RandomBytes(reserve.Bytes.data(), reserve.Bytes.size());
    reserve.Used = 0;
    reserve.Forks = forks;
  }
  std::memcpy(out, reserve.Bytes.data() + reserve.Used, size);
  reserve.Used += size;
}

} // namespace

TGuid TGuid::NewGuid() {
  std::array<uint8_t, 16> bytes;
  ReservedRandomBytes(bytes.data(), bytes.size());
  // The version nibble lives in the high bits of Data3, the variant in Data4[0].
  TGuid g = FromBytes(bytes.data());
  g.Data3 = static_cast<uint16_t>((g.Data3 & 0x0FFF) | 0x4000);
  g.Data4[0] = static_cast<uint8_t>((g.Data4[0] & 0x3F) | 0x80);
  return g;
}

std::optional<TGuid> TGuid::FromString(std::string_view text) {
  // "{" 8 "-" 4 "-" 4 "-" 4 "-" 12 "}" = 38 characters.
  if (text.size() != 38 || text.front() != '{' || text.back() != '}')
    return std::nullopt;
  for (size_t dash : {9, 14, 19, 24})
    if (text[dash] != '-')
      return std::nullopt;
  uint8_t digits[16];
  size_t count = 0;
  for (size_t i = 1; i < 37; i += 2) {
    if (text[i] == '-')
      ++i;
    const int high = HexDigitValue(text[i]);
    const int low = HexDigitValue(text[i + 1]);
    if (high < 0 || low < 0)
      return std::nullopt;
    digits[count++] = static_cast<uint8_t>(high * 16 + low);
  }
  TGuid g;
  g.Data1 =
      uint32_t(digits[0]) << 24 | uint32_t(digits[1]) << 16 | uint32_t(digits[2]) << 8 | digits[3];
  g.Data2 = static_cast<uint16_t>(digits[4] << 8 | digits[5]);
  g.Data3 = static_cast<uint16_t>(digits[6] << 8 | digits[7]);
  for (size_t i = 0; i < 8; ++i)
    g.Data4[i] = digits[8 + i];
  return g;
}

TGuid TGuid::FromBytes(const uint8_t* b) {
  TGuid g;
  g.Data1 = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  g.Data2 = static_cast<uint16_t>(b[4] | b[5] << 8);
  g.Data3 = static_cast<uint16_t>(b[6] | b[7] << 8);
  for (size_t i = 0; i < 8; ++i)
    g.Data4[i] = b[8 + i];
  return g;
}

std::string TGuid::ToString() const {
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", Data1,
                Data2, Data3, Data4[0], Data4[1], Data4[2], Data4[3], Data4[4], Data4[5], Data4[6],
                Data4[7]);
  return text;
}

std::array<uint8_t, 16> TGuid::ToBytes() const {
  std::array<uint8_t, 16> b;
  for (size_t i = 0; i < 4; ++i)
    b[i] = static_cast<uint8_t>(Data1 >> (8 * i));
  b[4] = static_cast<uint8_t>(Data2);
  b[5] = static_cast<uint8_t>(Data2 >> 8);
  b[6] = static_cast<uint8_t>(Data3);
  b[7] = static_cast<uint8_t>(Data3 >> 8);
  for (size_t i = 0; i < 8; ++i)
    b[8 + i] = Data4[i];
  return b;
}

bool TGuid::IsNull() const {
  return *this == TGuid{};
}

} // namespace qs

size_t std::hash<qs::TGuid>::operator()(const qs::TGuid& g) const noexcept {
  uint64_t low = 0;
  for (size_t i = 0; i < 8; ++i)
    low = low << 8 | g.Data4[i];
  const uint64_t high = uint64_t(g.Data1) << 32 | uint64_t(g.Data2) << 16 | g.Data3;
  return std::hash<uint64_t>{}(high * 0x9E3779B97F4A7C15ull ^ low);
}
