// foundation/text/html_text.cpp: tag stripping, reference decoding and HTML escaping.
//
// Every routine here makes one pass over its input (a reference name is scanned only up to
// the next ";", blank or "&"), so hostile texts cost linear time.
#include "foundation/text/html_text.h"

#include "foundation/base/format.h"

#include "foundation/base/unicode.h"
#include "foundation/text/text_util.h"

#include <libxml/HTMLparser.h>

namespace qs {
namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Longest name in the entity table ("thetasym"); longer names are not looked up.
constexpr size_t kMaxEntityName = 8;

// NumericReference reads the part of "&#...;" after "#": decimal digits, or hexadecimal
// digits after "x", "X" or "$". Returns false when the text is no number; a number naming
// no Unicode scalar value (0, surrogates, above U+10FFFF) gives U+FFFD.
bool NumericReference(std::string_view digits, char32_t& result) {
  int base = 10;
  if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X' || digits[0] == '$')) {
    base = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty())
    return false;
  uint32_t value = 0;
  for (const char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0 || digit >= base)
      return false;
    value = value * base + digit;
    if (value > 0x10FFFF)
      value = 0x110000; // saturates; the digits are still checked
  }
  const bool valid = value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
  result = valid ? value : kReplacementChar;
  return true;
}

// NamedReference looks a name up in the HTML 4 entity table (case-sensitively, plus
// "apos"). Two names deliberately differ from the standard: "nbsp" is a plain blank, so
// decoded text wraps and compares like ordinary text, and "macr" is U+203E (overline).
bool NamedReference(std::string_view name, char32_t& result) {
  if (name.empty() || name.size() > kMaxEntityName)
    return false;
  const std::string key(name);
  const htmlEntityDesc* entity = htmlEntityLookup(reinterpret_cast<const xmlChar*>(key.c_str()));
  if (entity == nullptr)
    return false;
  if (key == "nbsp")
    result = U' ';
  else if (key == "macr")
    result = 0x203E;
  else
    result = entity->value;
  return true;
}

// AppendEscaped writes text as HTML; with honourPlaceholders, kTagOpen and kTagClose become
// brackets and the text between them is written as it is.
std::string Escape(std::string_view text, bool preformatted, bool honourPlaceholders) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  bool inTag = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == kTagOpen || c == kTagClose) {
      if (honourPlaceholders) {
        inTag = c == kTagOpen;
        out += inTag ? '<' : '>';
      }
      continue;
    }
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
      out += preformatted ? "\r\n" : "<br/>\r\n";
      continue;
    }
    if (c == ' ') {
      const bool another = i + 1 < text.size() && text[i + 1] == ' ';
      out += !preformatted && another ? "&nbsp;" : " ";
      continue;
    }
    if (inTag) {
      out += c;
      continue;
    }
    switch (c) {
    case '"':
      out += "&quot;";
      break;
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    default:
      if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA9') {
        out += "&copy;";
        ++i;
      } else {
        out += c;
      }
    }
  }
  return out;
}

} // namespace

std::string StripTags(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  size_t i = 0;
  while (i < html.size()) {
    const char c = html[i];
    const bool opensTag = c == '<' && i + 1 < html.size() &&
                          (IsAsciiLetter(html[i + 1]) || html[i + 1] == '/' || html[i + 1] == '!' ||
                           html[i + 1] == '?');
    if (!opensTag) {
      out += c;
      ++i;
      continue;
    }
    const size_t close = html.find('>', i + 1);
    if (close == std::string_view::npos)
      break; // an unclosed tag runs to the end of the text
    i = close + 1;
  }
  return out;
}

std::string DecodeEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, amp - i));
    size_t end = amp + 1;
    while (end < text.size() && text[end] != ';' && text[end] != '&' && !IsBlank(text[end]))
      ++end;
    if (end == text.size()) {
      out.append(text.substr(amp));
      break;
    }
    if (text[end] != ';') {
      // A blank or another "&" before any ";": this "&" starts no reference.
      out += '&';
      i = amp + 1;
      continue;
    }
    const std::string_view name = text.substr(amp + 1, end - amp - 1);
    char32_t decoded = 0;
    const bool known = name.size() > 1 && name[0] == '#' ? NumericReference(name.substr(1), decoded)
                                                         : NamedReference(name, decoded);
    if (known)
      AppendUtf8(out, decoded);
    else
      out.append(text.substr(amp, end - amp + 1));
    i = end + 1;
  }
  return out;
}

std::string HtmlToText(std::string_view html) {
  return DecodeEntities(StripTags(html));
}

std::string TrimmedHtmlText(std::string_view html) {
  return std::string(Trim(HtmlToText(html)));
}

std::string TextToHtml(std::string_view text, bool preformatted) {
  return Escape(text, preformatted, false);
}

std::string TextToHtml(const TMarkedText& marked, bool preformatted) {
  return Escape(marked.Text, preformatted, true);
}

std::string EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&#39;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

std::string ExtractBody(std::string_view document) {
  const size_t open = FindNoCase(document, "<body");
  if (open == std::string_view::npos)
    return std::string(document);
  const size_t gt = document.find('>', open);
  if (gt == std::string_view::npos)
    return {};
  const std::string_view body = document.substr(gt + 1);
  return std::string(body.substr(0, FindNoCase(body, "</body")));
}

} // namespace qs
