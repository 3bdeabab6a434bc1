// foundation/base/unicode.cpp: UTF-8 and UTF-16 conversions.
#include "foundation/base/unicode.h"

namespace qs {
namespace {

bool IsSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

// Code points from U+10000 up need a surrogate pair, so U+1F600 counts 2.
size_t Utf16Units(char32_t c) {
  return c >= 0x10000 ? 2 : 1;
}

// TryDecodeUtf8 reads one well-formed sequence at pos; on failure pos is left unchanged.
bool TryDecodeUtf8(std::string_view s, size_t& pos, char32_t& out) {
  const auto byte = [&](size_t i) {
    return static_cast<unsigned char>(s[i]);
  };
  const unsigned char lead = byte(pos);
  size_t length;
  char32_t c;
  char32_t minimum;
  if (lead < 0x80) {
    length = 1, c = lead, minimum = 0;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, minimum = 0x10000;
  } else {
    // Continuation bytes 0x80-0xBF, the overlong leads 0xC0-0xC1, and leads 0xF5 and above (beyond
    // U+10FFFF) all land here.
    return false;
  }
  // A sequence cut short by the end of the text fails instead of reading past it.
  if (pos + length > s.size())
    return false;
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80)
      return false;
    c = c << 6 | (next & 0x3F);
  }
  // The minimum rejects overlong forms. For example, E0 80 80 builds c = 0, which is below 0x800.
  if (c < minimum || c > 0x10FFFF || IsSurrogate(c))
    return false;
  pos += length;
  out = c;
  return true;
}

} // namespace

char32_t DecodeUtf8(std::string_view s, size_t& pos) {
  char32_t c;
  if (TryDecodeUtf8(s, pos, c))
    return c;
  // Only one byte is skipped. So "C3 41" gives U+FFFD and then 'A', and each stray byte yields its
  // own U+FFFD.
  ++pos;
  return kReplacementChar;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (IsSurrogate(c) || c > 0x10FFFF)
    c = kReplacementChar;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Each UTF-8 sequence yields no more UTF-16 units than it has bytes, so this reserve is enough.
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    const char32_t c = DecodeUtf8(utf8, pos);
    if (c >= 0x10000) {
      // U+1F600 gives 0xF600 after the subtraction, which becomes the pair D83D DE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    // Only a high surrogate directly followed by a low one is combined. A lone surrogate goes to
    // AppendUtf8 as is and is written as U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, c);
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  char32_t c;
  for (size_t pos = 0; pos < text.size();)
    if (!TryDecodeUtf8(text, pos, c))
      return false;
  return true;
}

size_t Utf16Length(std::string_view utf8) {
  size_t units = 0;
  for (size_t pos = 0; pos < utf8.size();)
    units += Utf16Units(DecodeUtf8(utf8, pos));
  return units;
}

std::string TruncateUtf16(std::string_view utf8, size_t maxUnits) {
  size_t units = 0;
  size_t pos = 0;
  while (pos < utf8.size()) {
    size_t next = pos;
    // The decode advances a copy, so pos moves only once the character fits. With maxUnits 1, "😀a"
    // yields the empty string.
    const size_t width = Utf16Units(DecodeUtf8(utf8, next));
    if (units + width > maxUnits)
      break;
    units += width;
    pos = next;
  }
  // pos always ends on a sequence boundary. Malformed bytes that fit are kept as they were, not
  // replaced.
  return std::string(utf8.substr(0, pos));
}

} // namespace qs
