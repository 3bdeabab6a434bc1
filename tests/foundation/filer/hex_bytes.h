// tests/foundation/filer/hex_bytes.h: writing expected stream bytes as hex text in the tests
// ("07 04 4E 41 4D 45") and showing actual bytes the same way in failure messages.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qs::test {

// Bytes parses hex pairs separated by blanks; '|' may be used as a visual separator.
inline std::string Bytes(std::string_view hex) {
  std::string out;
  int pending = -1;
  for (const char c : hex) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c == ' ' || c == '|') {
      continue;
    } else {
      throw std::invalid_argument("bad hex text");
    }
    if (pending < 0) {
      pending = digit;
    } else {
      out.push_back(static_cast<char>(pending * 16 + digit));
      pending = -1;
    }
  }
  if (pending >= 0) {
    throw std::invalid_argument("odd number of hex digits");
  }
  return out;
}

// Hex shows bytes as upper-case hex pairs separated by blanks.
inline std::string Hex(std::string_view bytes) {
  std::string out;
  char pair[4];
  for (const char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(c));
    if (!out.empty()) {
      out += ' ';
    }
    out += pair;
  }
  return out;
}

} // namespace qs::test
