// foundation/base/guid.h: the 16-byte identity of nodes, items, attachments, column sets and views.
//
// Text form: the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case when
// written, any case when read). Stored form, 16 bytes in the Windows in-memory layout:
//
//   offset  size  field   byte order
//   0       4     Data1   little-endian
//   4       2     Data2   little-endian
//   6       2     Data3   little-endian
//   8       8     Data4   as they are
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qs {

struct TGuid {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  std::array<uint8_t, 8> Data4{};

  // NewGuid returns a random (version 4, RFC 4122 variant) GUID.
  static TGuid NewGuid();

  // FromString parses the braced registry form; nullopt when the text is not one.
  static std::optional<TGuid> FromString(std::string_view text);

  // FromBytes reads the 16-byte stored layout.
  static TGuid FromBytes(const uint8_t* bytes);

  // ToString writes the braced registry form in upper case.
  std::string ToString() const;

  // ToBytes writes the 16-byte stored layout.
  std::array<uint8_t, 16> ToBytes() const;

  // IsNull is true for the all-zero GUID, which stands for "no identity yet".
  bool IsNull() const;

  friend bool operator==(const TGuid&, const TGuid&) = default;
  friend auto operator<=>(const TGuid&, const TGuid&) = default;
};

} // namespace qs

template <> struct std::hash<qs::TGuid> { size_t operator()(const qs::TGuid& g) const noexcept; };
