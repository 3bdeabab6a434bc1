// model/base/format.h: printf-style formatting into std::string.
//
// The program's messages are printf templates ("Error at line: %d, col: %d"); Format fills
// one in. The compiler checks the arguments against the template.
#pragma once

#include <cstdarg>
#include <string>

namespace qs {

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* fmt, va_list args);

// HexDigitValue is the value of a hexadecimal digit, or -1 for any other character.
int HexDigitValue(char c);

} // namespace qs
