// feeds/xml_loader.cpp: the load-and-repair loop over the XML document service.
//
// The parser reports where it stood when a load failed; the repair mends the text at that
// place and the load is tried again. UTF-16 text (a byte-order mark) is repaired in 16-bit
// units, so that a repair never splits a character.
#include "feeds/xml_loader.h"

#include "foundation/base/ansi_code_page.h"
#include "foundation/base/exception.h"
#include "foundation/base/format.h"
#include "foundation/base/unicode.h"
#include "foundation/text/text_util.h"

#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <type_traits>

namespace qs {
namespace {

template <typename TString> TString Literal(std::string_view ascii) {
  return TString(ascii.begin(), ascii.end());
}

// ReplaceAmpersand turns the "&" at index at into "&amp;".
template <typename TString> bool ReplaceAmpersand(TString& text, size_t at) {
  text.replace(at, 1, Literal<TString>("&amp;"));
  return true;
}

// AmpersandBefore is true when the character just before position is "&" (which needs a
// position of at least 2: a document cannot start with "&").
template <typename TString> bool AmpersandBefore(const TString& text, size_t position) {
  return position >= 2 && position <= text.size() && text[position - 1] == '&';
}

// StartsKnownReference is true when the name between "&" and the position is one of the
// entities every XML parser knows, or a character reference.
template <typename TString>
bool StartsKnownReference(const TString& text, size_t amp, size_t position) {
  static constexpr std::array<std::string_view, 5> kPredefined = {"amp", "lt", "gt", "quot",
                                                                  "apos"};
  if (position > amp + 1 && text[amp + 1] == '#')
    return true;
  std::string name;
  for (size_t i = amp + 1; i < position; ++i) {
    const auto unit = static_cast<std::make_unsigned_t<typename TString::value_type>>(text[i]);
    if (unit > 0x7F)
      return false;
    name += static_cast<char>(text[i]);
  }
  for (std::string_view known : kPredefined) {
    if (name == known)
      return true;
  }
  return false;
}

template <typename TString> bool RepairMissingSemicolon(TString& text, size_t position) {
  if (position > text.size())
    return false;
  const size_t amp = position == 0 ? TString::npos : text.rfind('&', position - 1);
  if (amp == TString::npos || StartsKnownReference(text, amp, position)) {
    text.insert(position, Literal<TString>(";"));
    return true;
  }
  return ReplaceAmpersand(text, amp);
}

template <typename TString> bool RepairUndefinedEntity(TString& text, size_t position) {
  if (position == 0 || position > text.size())
    return false;
  const size_t amp = text.rfind('&', position - 1);
  if (amp == TString::npos)
    return false;
  return ReplaceAmpersand(text, amp);
}

// RepairInvalidCharacter for byte text: a well-formed character that XML forbids (a control,
// U+FFFE) is dropped whole; a byte that starts no valid UTF-8 sequence is taken as a byte of
// the 8-bit code page and written as a character reference.
bool RepairInvalidCharacter(std::string& text, size_t position) {
  if (position >= text.size())
    return false;
  const auto byte = static_cast<unsigned char>(text[position]);
  size_t next = position;
  const char32_t c = DecodeUtf8(text, next);
  const bool malformed = c == kReplacementChar && text.compare(position, 3, "\xEF\xBF\xBD") != 0;
  if (byte < 0x80 || !malformed) {
    text.erase(position, next - position);
    return true;
  }
  text.replace(position, 1,
               "&#" + std::to_string(static_cast<uint32_t>(AnsiToUnicode(byte))) + ";");
  return true;
}

// In UTF-16 text the offending unit is a control, a lone surrogate or U+FFFE/U+FFFF: dropped.
bool RepairInvalidCharacter(std::u16string& text, size_t position) {
  if (position >= text.size())
    return false;
  text.erase(position, 1);
  return true;
}

// RepairLateDeclaration drops the white space that scripts often print before the XML
// declaration (after a UTF-8 byte-order mark, if any); anything else before it is left for
// the load to refuse. UTF-16 text comes here without its mark.
template <typename TString> bool RepairLateDeclaration(TString& text) {
  size_t start = 0;
  if constexpr (std::is_same_v<TString, std::string>)
    start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  size_t end = start;
  while (end < text.size() &&
         (text[end] == ' ' || text[end] == '\t' || text[end] == '\r' || text[end] == '\n'))
    ++end;
  if (end == start || text.compare(end, 5, Literal<TString>("<?xml")) != 0)
    return false;
  text.erase(start, end - start);
  return true;
}

// RepairAsciiDeclaration mends a document that declares US-ASCII but holds other bytes, which
// the parser cannot decode at all: the declaration is made to name UTF-8 when the bytes are
// UTF-8, Windows-1252 (ASCII's usual superset on the web) otherwise.
bool RepairAsciiDeclaration(std::string& text) {
  const size_t open = text.find("<?xml");
  const size_t close = open == std::string::npos ? open : text.find("?>", open);
  if (open > 3 || close == std::string::npos)
    return false;
  const size_t key = text.find("encoding", open);
  if (key == std::string::npos || key > close)
    return false;
  const size_t quote = text.find_first_of("\"'", key);
  const size_t end = quote < close ? text.find(text[quote], quote + 1) : std::string::npos;
  if (end == std::string::npos || end > close)
    return false;
  const std::string name = LowerAscii(text.substr(quote + 1, end - quote - 1));
  if (name != "us-ascii" && name != "ascii" && name != "ansi_x3.4-1968")
    return false;
  const bool high = std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; });
  if (!high)
    return false;
  text.replace(quote + 1, end - quote - 1, IsValidUtf8(text) ? "UTF-8" : "windows-1252");
  return true;
}

bool RepairAsciiDeclaration(std::u16string&) {
  return false; // UTF-16 text names no single-byte encoding that matters
}

template <typename TString> bool Repair(TString& text, TXmlParseKind kind, size_t position) {
  switch (kind) {
  case TXmlParseKind::UndefinedEntity:
    return RepairUndefinedEntity(text, position);
  case TXmlParseKind::InvalidNameStart:
  case TXmlParseKind::WhiteSpaceNotAllowed:
    return AmpersandBefore(text, position) && ReplaceAmpersand(text, position - 1);
  case TXmlParseKind::InvalidCharacter:
    return RepairInvalidCharacter(text, position);
  case TXmlParseKind::MissingSemicolon:
    return RepairMissingSemicolon(text, position);
  case TXmlParseKind::LateDeclaration:
    return RepairLateDeclaration(text);
  case TXmlParseKind::Other:
    // Bytes that a US-ASCII declaration cannot decode show only as a broken document.
    return RepairAsciiDeclaration(text);
  default:
    return false;
  }
}

// TRepairText is the text being repaired: bytes, or the UTF-16 units after a byte-order mark.
class TRepairText {
public:
  explicit TRepairText(std::string_view bytes) {
    const bool little = bytes.starts_with("\xFF\xFE");
    const bool big = bytes.starts_with("\xFE\xFF");
    fWide = little || big;
    if (!fWide) {
      fBytes = bytes;
      return;
    }
    fUnits.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto first = static_cast<unsigned char>(bytes[i]);
      const auto second = static_cast<unsigned char>(bytes[i + 1]);
      fUnits += static_cast<char16_t>(little ? first | second << 8 : first << 8 | second);
    }
  }

  bool IsWide() const { return fWide; }
  bool Load(TXmlDocument& doc, const TXmlLoadOptions& options) const {
    return fWide ? doc.LoadUtf16(fUnits, options) : doc.Load(fBytes, options);
  }
  bool Repair(const TXmlParseError& error) {
    return fWide ? RepairXmlText(fUnits, error.Kind, error.AbsolutePosition)
                 : RepairXmlText(fBytes, error.Kind, error.AbsolutePosition);
  }

private:
  bool fWide = false;
  std::string fBytes;
  std::u16string fUnits;
};

// RunRepairLoop repairs and reloads until the document loads; doc holds the failed first
// load of text. Returns the number of repairs.
int RunRepairLoop(TXmlDocument& doc, std::string_view text, const TXmlLoadOptions& options) {
  const uint32_t firstCode = XmlErrorCode(doc.ParseError());
  TRepairText repaired(text);
  // Byte text is loaded as it came, so the first load's error stands; UTF-16 text is loaded
  // again as units, whose positions the repair works with.
  bool loaded = repaired.IsWide() ? repaired.Load(doc, options) : false;
  int count = 0;
  while (!loaded) {
    ++count;
    if (count > kMaxXmlRepairs)
      throw Exception("Too many errors");
    const TXmlParseError& error = doc.ParseError();
    if (!repaired.Repair(error))
      throw Exception(Format("Parsing error %u in line %d, position %d : %s", firstCode, error.Line,
                             error.LinePosition, error.Reason.c_str()));
    loaded = repaired.Load(doc, options);
  }
  return count;
}

// DropDocumentType removes the document type declaration; references to its entities were
// replaced by their text while parsing, so nothing refers to it any more.
void DropDocumentType(TXmlDocument& doc) {
  xmlDoc* raw = doc.Raw();
  if (raw == nullptr)
    return;
  if (xmlDtd* dtd = xmlGetIntSubset(raw)) {
    xmlUnlinkNode(reinterpret_cast<xmlNode*>(dtd));
    xmlFreeDtd(dtd);
  }
  if (raw->extSubset != nullptr) {
    xmlFreeDtd(raw->extSubset);
    raw->extSubset = nullptr;
  }
}

} // namespace

bool RepairXmlText(std::string& text, TXmlParseKind kind, size_t position) {
  return Repair(text, kind, position);
}

bool RepairXmlText(std::u16string& text, TXmlParseKind kind, size_t position) {
  return Repair(text, kind, position);
}

uint32_t XmlErrorCode(const TXmlParseError& error) {
  switch (error.Kind) {
  case TXmlParseKind::UndefinedEntity:
    return xml_error_code::kUndefinedEntity;
  case TXmlParseKind::InvalidNameStart:
    return xml_error_code::kInvalidNameStart;
  case TXmlParseKind::InvalidCharacter:
    return xml_error_code::kInvalidCharacter;
  case TXmlParseKind::MissingSemicolon:
    return xml_error_code::kMissingSemicolon;
  case TXmlParseKind::WhiteSpaceNotAllowed:
    return xml_error_code::kWhiteSpaceNotAllowed;
  default:
    return static_cast<uint32_t>(error.Code);
  }
}

bool LooksLikeHtml(std::string_view text) {
  return (FindNoCase(text, "<html") != std::string_view::npos &&
          FindNoCase(text, "<head") != std::string_view::npos) ||
         FindNoCase(text, "<frameset") != std::string_view::npos;
}

int LoadXmlDocument(TXmlDocument& target, std::string_view text, const TXmlLoaderOptions& options) {
  if (text.empty())
    return 0;
  const TXmlLoadOptions loadOptions{.ResolveExternals = options.ResolveExternals};
  int repairs = 0;
  if (!target.Load(text, loadOptions)) {
    if (LooksLikeHtml(text))
      throw Exception("This is HTML document, not a XML document.");
    if (!options.Repair)
      throw Exception(target.ParseError().Reason);
    repairs = RunRepairLoop(target, text, loadOptions);
  }
  if (options.FreshCopy)
    DropDocumentType(target);
  return repairs;
}

} // namespace qs
