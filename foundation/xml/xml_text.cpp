// foundation/xml/xml_text.cpp: cleaning of text before it enters an XML tree or stream.
#include "foundation/xml/xml_text.h"

#include "foundation/base/unicode.h"

namespace qs {

bool IsXmlChar(char32_t c) {
  if (c < 0x20)
    return c == 0x09 || c == 0x0A || c == 0x0D;
  if (c < 0xD800)
    return true;
  if (c < 0xE000)
    return false;
  if (c < 0x10000)
    return c != 0xFFFE && c != 0xFFFF;
  return c <= 0x10FFFF;
}

std::string SanitizeXmlText(std::string_view text) {
  // The common case: valid UTF-8 with only allowed characters, returned as it is.
  std::string out;
  size_t pos = 0;
  size_t clean = 0; // bytes of text already known to be clean and not yet copied
  while (pos < text.size()) {
    const size_t start = pos;
    const char32_t c = DecodeUtf8(text, pos);
    const bool replaced =
        c == kReplacementChar && !(pos - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD");
    if (IsXmlChar(c) && !replaced)
      continue;
    out.append(text.substr(clean, start - clean));
    if (replaced)
      AppendUtf8(out, kReplacementChar);
    clean = pos;
  }
  if (clean == 0)
    return std::string(text);
  out.append(text.substr(clean));
  return out;
}

} // namespace qs
