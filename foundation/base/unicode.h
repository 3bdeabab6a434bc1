// foundation/base/unicode.h: UTF-8 and UTF-16 conversions for the model's 8-bit texts.
//
// Texts in the model are UTF-8 in std::string; they become UTF-16 only where a format or a
// display needs it. Lengths that the program shows or cuts ("the first 97 characters") are
// counted in UTF-16 units, as the stored formats and the user interface count them.
// Invalid input never fails: a malformed UTF-8 sequence or a lone surrogate becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qs {

inline constexpr char32_t kReplacementChar = 0xFFFD;

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// AppendUtf8 appends one code point (U+FFFD for surrogates and values above U+10FFFF).
void AppendUtf8(std::string& out, char32_t codePoint);

// DecodeUtf8 reads one code point at pos and advances pos past it; a malformed sequence
// yields U+FFFD and advances by one byte.
char32_t DecodeUtf8(std::string_view utf8, size_t& pos);

bool IsValidUtf8(std::string_view text);

// Utf16Length is the number of UTF-16 units of a UTF-8 text.
size_t Utf16Length(std::string_view utf8);

// TruncateUtf16 keeps at most maxUnits UTF-16 units of a UTF-8 text, never splitting a
// character (a character that would need a surrogate pair across the limit is dropped).
std::string TruncateUtf16(std::string_view utf8, size_t maxUnits);

} // namespace qs
