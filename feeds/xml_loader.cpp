// feeds/xml_loader.cpp: the load-and-repair loop over the XML document service.
//
// The parser reports where it stood when a load failed; the repair mends the text at that
// place and the load is tried again. UTF-16 text (a byte-order mark) is repaired in 16-bit
// units, so that a repair never splits a character.
#include "feeds/xml_loader.h"

#include "feeds/encoders.h"
#include "feeds/external_entities.h"
#include "foundation/base/ansi_code_page.h"
#include "foundation/base/exception.h"
#include "foundation/base/format.h"
#include "foundation/base/unicode.h"
#include "foundation/text/text_util.h"

#include <libxml/encoding.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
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

// --- The document's encoding ----------------------------------------------------------
//
// The parser takes the encoding from the byte-order mark and the XML declaration. A document
// that names none is given one here, before the first load: the charset the transport named
// (the HTTP Content-Type), written into its declaration; without that, bytes that are not
// UTF-8 are read as the 8-bit code page as a whole, which counts as one repair.

constexpr std::string_view kBlanks = " \t\r\n";

std::string NormalisedCharset(std::string_view charset) {
  std::string name = LowerAscii(Trim(charset));
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') &&
      name.back() == name.front())
    name = name.substr(1, name.size() - 2);
  return name;
}

// IsEncodingName: the name may stand in an XML declaration ([A-Za-z][A-Za-z0-9._-]*).
bool IsEncodingName(std::string_view name) {
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])))
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
  });
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The names under which the web sends the 8-bit code page (Latin-1 is read as its superset,
// as browsers do), and those of plain ASCII, which says nothing about bytes above 0x7F.
bool IsCodePageName(std::string_view name) {
  return IsOneOf(name, {"windows-1252", "cp1252", "x-cp1252", "iso-8859-1", "iso8859-1",
                        "iso_8859-1", "latin1", "l1", "cp819", "ibm819"});
}

bool IsAsciiName(std::string_view name) {
  return IsOneOf(name, {"us-ascii", "ascii", "ansi_x3.4-1968", "iso646-us", "us"});
}

// TDeclarationPlace is where the XML declaration lies in byte text.
struct TDeclarationPlace {
  size_t Open = std::string_view::npos;  // "<?xml"
  size_t Close = std::string_view::npos; // "?>"
  bool Found() const { return Close != std::string_view::npos; }
};

// FindDeclaration finds the declaration at the start of the text, after the white space
// that scripts print before it.
TDeclarationPlace FindDeclaration(std::string_view text) {
  TDeclarationPlace place;
  const size_t open = text.find_first_not_of(kBlanks);
  if (open == std::string_view::npos || text.compare(open, 5, "<?xml") != 0 ||
      open + 5 >= text.size() || kBlanks.find(text[open + 5]) == std::string_view::npos)
    return place;
  const size_t close = text.find("?>", open);
  if (close == std::string_view::npos)
    return place;
  place.Open = open;
  place.Close = close;
  return place;
}

// PseudoAttributeEnd is the index just past the closing quote of `name`'s value inside the
// declaration; npos when the declaration has no such pseudo-attribute.
size_t PseudoAttributeEnd(std::string_view text, const TDeclarationPlace& place,
                          std::string_view name) {
  const std::string_view declaration = text.substr(0, place.Close);
  for (size_t at = declaration.find(name, place.Open); at != std::string_view::npos;
       at = declaration.find(name, at + 1)) {
    if (kBlanks.find(declaration[at - 1]) == std::string_view::npos)
      continue;
    size_t i = declaration.find_first_not_of(kBlanks, at + name.size());
    if (i == std::string_view::npos || declaration[i] != '=')
      continue;
    i = declaration.find_first_not_of(kBlanks, i + 1);
    if (i == std::string_view::npos || (declaration[i] != '"' && declaration[i] != '\''))
      continue;
    const size_t end = declaration.find(declaration[i], i + 1);
    return end == std::string_view::npos ? end : end + 1;
  }
  return std::string_view::npos;
}

// NamesItsEncoding: a byte-order mark, the zero bytes of UTF-16 or UTF-32 (which the parser
// recognises by themselves) or an encoding in the declaration.
bool NamesItsEncoding(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xFF\xFE") ||
      text.starts_with("\xFE\xFF"))
    return true;
  if (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0'))
    return true;
  const TDeclarationPlace place = FindDeclaration(text);
  return place.Found() && PseudoAttributeEnd(text, place, "encoding") != std::string_view::npos;
}

// WithDeclaredEncoding writes the encoding into the declaration (after its version), or
// puts a declaration naming it in front of a document that has none.
std::string WithDeclaredEncoding(std::string_view text, std::string_view name) {
  const std::string attribute = " encoding=\"" + std::string(name) + "\"";
  const TDeclarationPlace place = FindDeclaration(text);
  if (!place.Found())
    return "<?xml version=\"1.0\"" + attribute + "?>" + std::string(text);
  const size_t versionEnd = PseudoAttributeEnd(text, place, "version");
  if (versionEnd == std::string_view::npos)
    return std::string(text); // a broken declaration: the load reports it
  std::string declared(text);
  declared.insert(versionEnd, attribute);
  return declared;
}

// ParserKnowsEncoding: the XML parser (with iconv) can decode the charset.
bool ParserKnowsEncoding(const std::string& name) {
  xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(name.c_str());
  if (handler == nullptr)
    return false;
  xmlCharEncCloseFunc(handler);
  return true;
}

// TableEncoderFor is the code-page encoder loaded from the Codepages folder that the
// charset names, or null.
const TEncoder* TableEncoderFor(std::string_view name) {
  const TEncoder& encoder = FindEncoder(name);
  if (!encoder.Matches(name) || dynamic_cast<const TNoneEncoder*>(&encoder) != nullptr ||
      dynamic_cast<const TUTF8Encoder*>(&encoder) != nullptr)
    return nullptr;
  return &encoder;
}

// StrayBytesToUtf8 keeps every UTF-8 character of text and reads each byte that starts none
// as the 8-bit code page: an undeclared feed written in the code page, or one that mixes the
// two, comes out whole in one pass.
std::string StrayBytesToUtf8(std::string_view text) {
  std::string result;
  result.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      result += text[i++];
      continue;
    }
    const size_t start = i;
    const char32_t c = DecodeUtf8(text, i);
    if (c == kReplacementChar && text.compare(start, 3, "\xEF\xBF\xBD") != 0) {
      result += AnsiToUtf8(text.substr(start, 1));
      i = start + 1;
    } else {
      result.append(text.substr(start, i - start));
    }
  }
  return result;
}

// WithEncoding returns the text the parser is to load: the original, or one whose encoding
// has been made explicit or converted to UTF-8. `repairs` counts a guessed encoding.
std::string WithEncoding(std::string_view text, std::string_view transportCharset, int& repairs) {
  if (NamesItsEncoding(text))
    return std::string(text);
  const std::string charset = NormalisedCharset(transportCharset);
  if (charset == "utf-8" || charset == "utf8")
    return std::string(text);
  if (IsCodePageName(charset))
    return AnsiToUtf8(text);
  if (!charset.empty() && !IsAsciiName(charset) && IsEncodingName(charset)) {
    if (ParserKnowsEncoding(charset))
      return WithDeclaredEncoding(text, charset);
    if (const TEncoder* encoder = TableEncoderFor(charset))
      return encoder->Decode(text);
  }
  // No usable name: UTF-8, with the bytes that are not read in the 8-bit code page.
  if (IsValidUtf8(text))
    return std::string(text);
  ++repairs;
  return StrayBytesToUtf8(text);
}

// RepairAt mends text (bytes, or UTF-16 units) at the place a failed load reported and
// returns true; false when the error is of a kind it does not repair or nothing could be
// mended there (the caller then gives up):
//   undefined entity   the nearest "&" before the position becomes "&amp;"
//   bad name start     a "&" just before the position becomes "&amp;"
//   invalid character  a control character or a character XML forbids is dropped; in byte
//                      text a byte that is not part of valid UTF-8 becomes the character
//                      reference of that byte in the 8-bit code page (0x96 gives "&#8211;")
//   missing ";"        ";" is inserted when "&" starts a predefined entity ("&amp") or a
//                      character reference ("&#8211"); otherwise the "&" becomes "&amp;"
//                      (so "?a=1&b=2" and "AT&T" keep their text)
//   white space        a "&" just before the position becomes "&amp;"
template <typename TString> bool RepairAt(TString& text, TXmlParseKind kind, size_t position) {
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
    return fWide ? RepairAt(fUnits, error.Kind, error.AbsolutePosition)
                 : RepairAt(fBytes, error.Kind, error.AbsolutePosition);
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

int LoadXmlDocument(TXmlDocument& target, std::string_view bytes,
                    const TXmlLoaderOptions& options) {
  if (bytes.empty())
    return 0;
  TXmlLoadOptions loadOptions{.ResolveExternals = options.ResolveExternals};
  if (options.ResolveExternals) {
    loadOptions.ExternalFiles = *ExternalEntityFiles();
  }
  int repairs = 0;
  const std::string prepared = WithEncoding(bytes, options.Charset, repairs);
  const std::string_view text = prepared;
  if (!target.Load(text, loadOptions)) {
    if (LooksLikeHtml(text))
      throw Exception("This is HTML document, not a XML document.");
    if (!options.Repair)
      throw Exception(target.ParseError().Reason);
    repairs += RunRepairLoop(target, text, loadOptions);
  }
  if (options.FreshCopy)
    DropDocumentType(target);
  return repairs;
}

} // namespace qs
