// foundation/base/format.cpp: printf-style formatting into std::string.
#include "foundation/base/format.h"

#include <cstdio>

namespace qs {

std::string FormatV(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  // The first call only measures the output. It uses a copy because it consumes its va_list, and
  // the second call needs the original.
  const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  // A negative count (an encoding error) or empty output gives an empty string.
  if (needed <= 0)
    return {};
  std::string result(static_cast<size_t>(needed), '\0');
  // The size + 1 covers the terminating null, which vsnprintf writes into the string's own
  // terminator slot.
  std::vsnprintf(result.data(), result.size() + 1, fmt, args);
  return result;
}

namespace {

char LowerAsciiChar(char c) {
  // Only 'A' to 'Z' change; bytes of 0x80 and above, such as UTF-8 sequences, pass through
  // untouched.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = LowerAsciiChar(c);
  return lower;
}

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
  // Texts of different lengths differ, since lowering changes no byte count.
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAsciiChar(a[i]) != LowerAsciiChar(b[i]))
      return false;
  return true;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

std::string Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string result = FormatV(fmt, args);
  va_end(args);
  return result;
}

} // namespace qs
