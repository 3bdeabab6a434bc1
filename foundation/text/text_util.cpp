// foundation/text/text_util.cpp: trimming, searching, replacing, tokenising and Base64.
// Base64 is decoded here rather than through a crypto or MIME library because this library
// links neither, and the decoder is a dozen lines.
#include "foundation/text/text_util.h"

#include "foundation/base/unicode.h"

namespace qs {
namespace {

// ASCII only: "A" (65) becomes "a" (97); bytes of UTF-8 sequences are compared unchanged.
char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// MapCodePoints rewrites a UTF-8 text one code point at a time.
template <typename Map> std::string MapCodePoints(std::string_view text, Map map) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    const char32_t c = DecodeUtf8(text, pos);
    const char32_t mapped = map(c);
    // Unchanged code points are copied as their original bytes; a mapped character, or
    // kReplacementChar, is written by AppendUtf8 instead.
    if (mapped == c && c != kReplacementChar)
      out.append(text.substr(start, pos - start));
    else
      AppendUtf8(out, mapped);
  }
  return out;
}

// Standard alphabet order: "A" gives 0, "a" 26, "0" 52; -1 tells the caller to skip the character.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}

} // namespace

std::string_view Trim(std::string_view text) {
  // The unsigned cast keeps UTF-8 bytes of 0x80 and up from reading as negative and being trimmed.
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
    text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
    text.remove_suffix(1);
  return text;
}

size_t FindNoCase(std::string_view text, std::string_view needle, size_t from) {
  // An empty needle is found at from itself, provided from lies within the text.
  if (needle.empty())
    return from <= text.size() ? from : std::string_view::npos;
  // Writing the bound as i + needle.size() <= size avoids subtracting below zero when the needle
  // is longer than the text.
  for (size_t i = from; i + needle.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && AsciiLower(text[i + k]) == AsciiLower(needle[k]))
      ++k;
    if (k == needle.size())
      return i;
  }
  return std::string_view::npos;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  // Searching only the first prefix.size() bytes means a match can only be at 0.
  return text.size() >= prefix.size() && FindNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

std::string SanitizeFileName(std::string_view name) {
  // "." becomes "_" and ".." becomes "__".
  if (name == "." || name == "..")
    return std::string(name.size(), '_');
  std::string out(name);
  for (char& c : out) {
    const bool control = static_cast<unsigned char>(c) < 32;
    if (control || std::string_view("<>:\"/\\|").find(c) != std::string_view::npos)
      c = '_';
  }
  return out;
}

std::string ReplaceControlChars(std::string_view text, char32_t replacement) {
  return MapCodePoints(text, [replacement](char32_t c) { return c < 32 ? replacement : c; });
}

std::string ReplaceChar(std::string_view text, char32_t from, char32_t to) {
  return MapCodePoints(text, [from, to](char32_t c) { return c == from ? to : c; });
}

// With ",," taken as delimiters, ",,ab,c" returns "ab" and leaves ",c" in text.
std::string NextToken(std::string& text, std::string_view delimiters) {
  const size_t start = text.find_first_not_of(delimiters);
  // Only delimiters or nothing left: text is emptied and the token is empty.
  if (start == std::string::npos) {
    text.clear();
    return {};
  }
  const size_t end = text.find_first_of(delimiters, start);
  std::string token =
      text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  text.erase(0, end == std::string::npos ? text.size() : end);
  return token;
}

std::string SplitAtChar(std::string& text, char c) {
  const size_t at = text.find(c);
  std::string head = text.substr(0, at);
  // "k=v" split at "=" returns "k" and leaves "v".
  text.erase(0, at == std::string::npos ? text.size() : at + 1);
  return head;
}

std::string Base64Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t group = 0;
  int count = 0;
  auto flush = [&] {
    // count sextets give count - 1 bytes (a lone sextet gives none).
    for (int i = 0; i < count - 1; ++i)
      out += static_cast<char>((group >> (16 - 8 * i)) & 0xFF);
    group = 0;
    count = 0;
  };
  for (const char c : text) {
    if (c == '=') {
      flush();
      continue;
    }
    const int value = Base64Value(c);
    if (value < 0)
      continue;
    // Sextets fill a 24-bit group from the top, at shifts 18, 12, 6 and 0; flush reads bytes back
    // at 16, 8 and 0.
    group |= static_cast<uint32_t>(value) << (18 - 6 * count);
    if (++count == 4)
      flush();
  }
  // Flushes an unpadded tail: "TWE" without "=" still gives the two bytes "Ma".
  flush();
  return out;
}

} // namespace qs
