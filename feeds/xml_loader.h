// feeds/xml_loader.h: loading fetched bytes into an XML document, repairing the mistakes
// that broken feeds commonly make, and telling HTML pages apart from feeds.
//
// Every feed and directory document goes through LoadXmlDocument. A load that fails on one
// of five well-formedness errors (an undefined entity, a name that starts badly, a character
// XML does not allow, a reference without ";", white space after "&") is mended at the place
// the parser reports and retried, up to 100 times; the number of repairs is returned so that
// the channel can show that its feed is broken.
//
//   TXmlDocument doc;
//   const int repairs = LoadXmlDocument(doc, body);   // throws qs::Exception when unusable
#pragma once

#include "foundation/xml/xml_document.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qs {

// kMaxXmlRepairs is the number of repairs after which a document counts as hopeless.
inline constexpr int kMaxXmlRepairs = 100;

// The error codes reported in "Parsing error %u ..." for the five repairable kinds; other
// errors report libxml2's own error number.
namespace xml_error_code {
inline constexpr uint32_t kUndefinedEntity = 0xC00CE002;
inline constexpr uint32_t kInvalidNameStart = 0xC00CE504;
inline constexpr uint32_t kInvalidCharacter = 0xC00CE508;
inline constexpr uint32_t kMissingSemicolon = 0xC00CE50D;
inline constexpr uint32_t kWhiteSpaceNotAllowed = 0xC00CE513;
} // namespace xml_error_code

struct TXmlLoaderOptions {
  // ResolveExternals lets the parser read the document type definition, from the local files
  // of ExternalEntityFiles only (feeds/external_entities.h); the network and files named by
  // the document never.
  bool ResolveExternals = false;
  // Repair mends failed loads and retries them.
  bool Repair = true;
  // FreshCopy leaves the target without the document's type declaration, entities expanded.
  bool FreshCopy = true;
  // Charset is the charset the transport named (the HTTP Content-Type's), used when the
  // document names no encoding of its own; empty when none was named.
  std::string Charset;
};

// LoadXmlDocument parses text (raw bytes) into target and returns the number of repairs
// made. The encoding comes from the byte-order mark or the XML declaration; a document that
// names none is read in options.Charset when the parser or a loaded code-page encoder knows
// it (Latin-1 and Windows-1252 as the 8-bit code page), else as UTF-8 when its bytes are
// (mostly) UTF-8, else as the 8-bit code page as a whole, which counts as one repair. An
// empty text leaves target as it is and returns 0. Raises qs::Exception with:
//   "This is HTML document, not a XML document."  the text failed to load and looks like HTML
//   "Too many errors"                            more than kMaxXmlRepairs repairs were needed
//   "Parsing error %u in line %d, position %d : %s"  an error that cannot be repaired (the
//        code of the first failure; line, column and reason of the last)
//   the parser's reason                          the load failed and Repair is off
int LoadXmlDocument(TXmlDocument& target, std::string_view text,
                    const TXmlLoaderOptions& options = {});

// LooksLikeHtml is true when the text holds both "<html" and "<head", or "<frameset", in any
// letter case.
bool LooksLikeHtml(std::string_view text);

// XmlErrorCode is the number a load error is reported by (see xml_error_code).
uint32_t XmlErrorCode(const TXmlParseError& error);

} // namespace qs
