// foundation/base/format.h: printf-style formatting into std::string.
//
// The program's messages are printf templates ("Error at line: %d, col: %d"); Format fills
// one in. The compiler checks the arguments against the template.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace qs {

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* fmt, va_list args);

// LowerAscii lower-cases the ASCII letters of a text and leaves every other byte alone
// (keys, names, schemes and message IDs compare this way).
std::string LowerAscii(std::string_view text);

// EqualsNoCaseAscii compares two texts without regard to the case of ASCII letters.
bool EqualsNoCaseAscii(std::string_view a, std::string_view b);

// HexDigitValue is the value of a hexadecimal digit, or -1 for any other character.
int HexDigitValue(char c);

} // namespace qs
