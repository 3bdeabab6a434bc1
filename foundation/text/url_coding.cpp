// foundation/text/url_coding.cpp: percent-coding and file URL conversions.
#include "foundation/text/url_coding.h"

#include "foundation/base/format.h"
#include "foundation/base/unicode.h"
#include "foundation/text/text_util.h"

namespace qs {
namespace {

// Upper-case digits, as the header promises for every "%XX" written.
constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendPercent(std::string& out, unsigned char byte) {
  out += '%';
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 15];
}

// EscapedByte reads "%XX" at pos; -1 when there is none.
int EscapedByte(std::string_view text, size_t pos) {
  // Both hex digits must exist: pos + 2 has to be a valid index, so "%4" at the end of the text is
  // no escape.
  if (pos + 2 >= text.size() || text[pos] != '%')
    return -1;
  const int high = HexDigitValue(text[pos + 1]), low = HexDigitValue(text[pos + 2]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

bool IsUnreservedOrPathChar(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
    return true;
  return std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) !=
         std::string_view::npos;
}

std::string_view StripFilePrefix(std::string_view path) {
  if (StartsWithNoCase(path, "file:///"))
    path.remove_prefix(8);
  return path;
}

} // namespace

std::string PercentEncode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // The unsigned value makes bytes of 0x80 and up compare above 32, so UTF-8 passes through
    // unescaped.
    if (c <= 32 || std::string_view("\"%&'()<>").find(ch) != std::string_view::npos)
      AppendPercent(out, c);
    else
      out += ch;
  }
  return out;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // A "%" without two hex digits is copied like any other byte.
    if (EscapedByte(text, i) < 0) {
      out += text[i++];
      continue;
    }
    // A run of escapes: its bytes are kept where they form UTF-8, else read as Latin-1.
    std::string bytes;
    while (i < text.size()) {
      const int byte = EscapedByte(text, i);
      if (byte < 0)
        break;
      bytes += static_cast<char>(byte);
      i += 3;
    }
    // Whole escape runs are collected first, so a character split over several escapes, like
    // "%C3%A9", decodes as one sequence.
    size_t pos = 0;
    while (pos < bytes.size()) {
      const size_t start = pos;
      const char32_t c = DecodeUtf8(bytes, pos);
      // A real encoded U+FFFD (EF BF BD) is kept as it is; any other byte DecodeUtf8 rejects is
      // written as the code point of its value, so a lone "%E9" becomes the UTF-8 of U+00E9.
      if (c == kReplacementChar && bytes.compare(start, 3, "\xEF\xBF\xBD") != 0)
        AppendUtf8(out, static_cast<unsigned char>(bytes[start]));
      else
        out.append(bytes, start, pos - start);
    }
  }
  return out;
}

std::string PathToFileUrl(std::string_view path) {
  path = StripFilePrefix(path);
  std::string out = "file://";
  if (path.empty() || path.front() != '/')
    out += '/';
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreservedOrPathChar(c))
      out += ch;
    else
      AppendPercent(out, c);
  }
  return out;
}

std::string FileUrlToPath(std::string_view url) {
  if (StartsWithNoCase(url, "file:")) {
    url.remove_prefix(5);
    if (url.starts_with("//")) {
      url.remove_prefix(2);
      if (StartsWithNoCase(url, "localhost/"))
        url.remove_prefix(9);
      else if (!url.starts_with("/"))
        return "//" + FileUrlToPath(url); // a host name: kept as a network path
    }
  }
  std::string out;
  out.reserve(url.size());
  for (size_t i = 0; i < url.size(); ++i) {
    const int byte = EscapedByte(url, i);
    // A zero byte counts as no escape, so "%00" is copied as written.
    if (byte > 0) {
      out += static_cast<char>(byte);
      // Plus the loop's ++i this passes all three characters of the escape.
      i += 2;
    } else {
      out += url[i];
    }
  }
  return out;
}

std::string EscapeFileUrl(std::string_view path) {
  path = StripFilePrefix(path);
  if (path.starts_with("/"))
    path.remove_prefix(1);
  std::string out;
  out.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    // Copying existing escapes unchanged means escaping an escaped path again gives the same text.
    if (c == '%' && EscapedByte(path, i) >= 0) {
      out.append(path.substr(i, 3));
      i += 2;
    } else if ((c >= 1 && c <= 32) || c == 127 || c == '#' || c == '?' || c == '\\' || c == '%') {
      AppendPercent(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

} // namespace qs
