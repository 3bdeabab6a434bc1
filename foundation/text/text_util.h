// foundation/text/text_util.h: small string helpers shared by the text and HTML routines.
//
// Trimming, ASCII case-insensitive search, character replacement, tokenising, safe file
// names and Base64 decoding. All take and return UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace qs {

// Trim removes blanks and control characters (bytes up to 32) from both ends.
std::string_view Trim(std::string_view text);

// FindNoCase finds an ASCII needle in text without regard to ASCII case; npos when absent.
size_t FindNoCase(std::string_view text, std::string_view needle, size_t from = 0);

// StartsWithNoCase compares an ASCII prefix without regard to ASCII case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// SanitizeFileName makes a name safe as one component inside a folder: each of
// < > : " / \ | and every control character becomes "_" ("*" and "?" are kept), and the
// names "." and ".." become underscores so they never name a folder.
std::string SanitizeFileName(std::string_view name);

// ReplaceControlChars replaces every character below 32 (line breaks, tabs) with the given
// character; lists use a blank for headlines, captions and descriptions.
std::string ReplaceControlChars(std::string_view text, char32_t replacement);

// ReplaceChar replaces every occurrence of one character with another.
std::string ReplaceChar(std::string_view text, char32_t from, char32_t to);

// NextToken removes leading delimiters from text, then removes and returns the characters
// up to the next delimiter (the delimiter stays in text). Delimiters are ASCII.
std::string NextToken(std::string& text, std::string_view delimiters);

// SplitAtChar returns the text before the first occurrence of c and removes it and c from
// text; without c it returns the whole text and leaves text empty.
std::string SplitAtChar(std::string& text, char c);

// Base64Decode decodes standard Base64 (RFC 2045 alphabet). Characters outside the
// alphabet (line breaks, blanks) are skipped; "=" ends the current group early.
std::string Base64Decode(std::string_view text);

} // namespace qs
