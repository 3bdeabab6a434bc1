// foundation/base/ansi_code_page.h: the fixed 8-bit code page that stands in for the system's.
//
// Where the stored formats speak of "the system's 8-bit code page", the program uses
// Windows-1252 on every machine. Its five undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// map to the C1 controls of the same value, so all 256 bytes round-trip.
#pragma once

#include <string>
#include <string_view>

namespace qs {

// AnsiToUnicode is the code point of one byte of the code page.
char32_t AnsiToUnicode(unsigned char byte);

// AnsiToUtf8 converts code-page bytes to UTF-8; every byte maps to one character.
std::string AnsiToUtf8(std::string_view ansi);

// Utf8ToAnsi converts UTF-8 to code-page bytes; characters outside the code page become
// '?', as the system's conversion does.
std::string Utf8ToAnsi(std::string_view utf8);

} // namespace qs
