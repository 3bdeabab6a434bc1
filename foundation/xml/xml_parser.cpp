// foundation/xml/xml_parser.cpp: loading a TXmlDocument from bytes or UTF-16 text, and the
// error details that the loader's repair relies on.
//
// Each load has its own parser context; its errors go to a handler on that context, which
// records the first one together with the exact place where the parser stood.
#include "foundation/xml/xml_document.h"

#include "foundation/base/unicode.h"
#include "foundation/xml/xml_runtime.h"
#include "foundation/xml/xml_text.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <climits>

namespace qs {
namespace {

// Long lines (whole feeds often sit on one) are cut to a window around the error.
constexpr size_t kMaxSourceLine = 1000;
constexpr size_t kSourceWindow = 500;

struct TParseState {
  xmlParserCtxtPtr Main = nullptr;
  std::string_view Utf8Text; // the parsed text when the caller gave UTF-16
  bool Utf16Text = false;
  bool Captured = false;
  TXmlParseError Error;
};

struct TContextDeleter {
  void operator()(xmlParserCtxt* ctxt) const {
    if (ctxt->myDoc != nullptr)
      xmlFreeDoc(ctxt->myDoc);
    xmlFreeParserCtxt(ctxt);
  }
};

// OneLine joins a multi-line library message into one line.
std::string OneLine(std::string_view message) {
  std::string line;
  for (char c : message) {
    if (c == '\r')
      continue;
    if (c == '\n') {
      if (!line.empty() && line.back() != ' ')
        line += ' ';
      continue;
    }
    line += c;
  }
  while (!line.empty() && line.back() == ' ')
    line.pop_back();
  return line;
}

bool IsBlank(xmlChar c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// IsNotXmlCharAt is true when the bytes at cur are malformed UTF-8 or a character that XML
// does not allow.
bool IsNotXmlCharAt(const xmlChar* cur, const xmlChar* end) {
  if (cur >= end)
    return false;
  const std::string_view bytes(reinterpret_cast<const char*>(cur),
                               std::min<size_t>(4, static_cast<size_t>(end - cur)));
  size_t pos = 0;
  const char32_t c = DecodeUtf8(bytes, pos);
  if (c == kReplacementChar && bytes.substr(0, 3) != "\xEF\xBF\xBD")
    return true;
  return !IsXmlChar(c);
}

// Classify maps libxml2's error numbers to the kinds the repair tells apart. Several kinds
// share one libxml2 number and are told apart by the character the parser stands on.
TXmlParseKind Classify(int code, const xmlChar* cur, const xmlChar* end) {
  const bool atEnd = cur >= end;
  switch (code) {
  case XML_ERR_UNDECLARED_ENTITY:
  case XML_WAR_UNDECLARED_ENTITY:
    return TXmlParseKind::UndefinedEntity;
  case XML_ERR_NAME_REQUIRED:
    return !atEnd && IsBlank(*cur) ? TXmlParseKind::WhiteSpaceNotAllowed
                                   : TXmlParseKind::InvalidNameStart;
  case XML_ERR_ENTITYREF_SEMICOL_MISSING:
    return TXmlParseKind::MissingSemicolon;
  case XML_ERR_INVALID_DEC_CHARREF:
  case XML_ERR_INVALID_HEX_CHARREF:
    // "&#8211 " lacks its ";"; "&#12a;" is a bad digit, which no ";" would mend.
    return !atEnd && !std::isalnum(*cur) && *cur != ';' ? TXmlParseKind::MissingSemicolon
                                                        : TXmlParseKind::Other;
  case XML_ERR_RESERVED_XML_NAME:
    return TXmlParseKind::LateDeclaration;
  case XML_ERR_INVALID_CHAR:
    return IsNotXmlCharAt(cur, end) ? TXmlParseKind::InvalidCharacter : TXmlParseKind::Other;
  default:
    return TXmlParseKind::Other;
  }
}

// CountsAsFailure: fatal errors fail the load, and so does an undeclared entity in a
// document whose DTD was not read (libxml2 would only warn and drop the reference, losing
// text silently). Namespace errors such as an undeclared prefix do not fail it.
bool CountsAsFailure(const xmlError* error) {
  if (error->domain == XML_FROM_NAMESPACE)
    return false;
  return error->level == XML_ERR_FATAL || error->code == XML_WAR_UNDECLARED_ENTITY;
}

// SourceLine is the text of the line that holds cur in the decoded input.
std::string SourceLine(const xmlChar* base, const xmlChar* cur, const xmlChar* end) {
  const xmlChar* start = cur;
  while (start > base && start[-1] != '\n')
    --start;
  const xmlChar* stop = cur;
  while (stop < end && *stop != '\n')
    ++stop;
  if (static_cast<size_t>(stop - start) > kMaxSourceLine) {
    if (static_cast<size_t>(cur - start) > kSourceWindow)
      start = cur - kSourceWindow;
    if (static_cast<size_t>(stop - cur) > kSourceWindow)
      stop = cur + kSourceWindow;
    while (start < cur && (*start & 0xC0) == 0x80) // never begin inside a character
      ++start;
  }
  while (stop > start && stop[-1] == '\r')
    --stop;
  // The parser may have fallen back to Latin-1 after malformed UTF-8; keep the result valid.
  const std::string_view line(reinterpret_cast<const char*>(start),
                              static_cast<size_t>(stop - start));
  return Utf16ToUtf8(Utf8ToUtf16(line));
}

// AbsolutePosition is where the main input stands, in the units of the caller's text.
size_t AbsolutePosition(TParseState& state) {
  xmlParserCtxtPtr ctxt = state.Main;
  xmlParserInputPtr current = ctxt->input;
  // Inside an entity's text the place in the document is where the reference ended.
  ctxt->input = ctxt->inputTab[0];
  const long bytes = xmlByteConsumed(ctxt);
  ctxt->input = current;
  const size_t offset = bytes < 0 ? 0 : static_cast<size_t>(bytes);
  if (!state.Utf16Text)
    return offset;
  return Utf16Length(state.Utf8Text.substr(0, std::min(offset, state.Utf8Text.size())));
}

void OnParseError(void*, xmlErrorPtr error) {
  auto* ctxt = error == nullptr ? nullptr : static_cast<xmlParserCtxtPtr>(error->ctxt);
  auto* state = ctxt == nullptr ? nullptr : static_cast<TParseState*>(ctxt->_private);
  if (state == nullptr || state->Captured || !CountsAsFailure(error))
    return;
  state->Captured = true;
  TXmlParseError& out = state->Error;
  const xmlParserInputPtr main = state->Main->inputTab[0];
  out.Code = error->code;
  out.Kind = Classify(error->code, main->cur, main->end);
  out.Reason = OneLine(error->message == nullptr ? "XML parse error" : error->message);
  out.Line = error->line;
  out.LinePosition = error->int2;
  out.SourceText = SourceLine(main->base, main->cur, main->end);
  out.AbsolutePosition = AbsolutePosition(*state);
}

TXmlParseError MakeError(int code, std::string reason) {
  TXmlParseError error;
  error.Code = code;
  error.Kind = TXmlParseKind::Other;
  error.Reason = std::move(reason);
  error.Line = 1;
  error.LinePosition = 1;
  return error;
}

} // namespace

bool TXmlDocument::Load(std::string_view bytes, const TXmlLoadOptions& options) {
  return Parse(bytes, false, options);
}

bool TXmlDocument::LoadUtf16(std::u16string_view text, const TXmlLoadOptions& options) {
  const std::string utf8 = Utf16ToUtf8(text);
  return Parse(utf8, true, options);
}

bool TXmlDocument::Parse(std::string_view text, bool utf16Text, const TXmlLoadOptions& options) {
  // Whatever happens, the old content goes: a failed load leaves an empty document.
  FreeOrphans();
  fDoc.reset();
  fParseError = {};
  struct TEmptyOnFailure {
    TXmlDocument& Doc;
    ~TEmptyOnFailure() {
      if (!Doc.fDoc)
        Doc.fDoc.reset(xmlNewDoc(BAD_CAST "1.0"));
    }
  } emptyOnFailure{*this};

  xml_detail::TExternalAccess access;
  if (options.ResolveExternals)
    access.NamedFiles = options.ExternalFiles;
  xml_detail::TThreadScope scope(access);

  if (text.empty()) {
    fParseError = MakeError(XML_ERR_DOCUMENT_EMPTY, "Document is empty");
    return false;
  }
  if (text.size() > static_cast<size_t>(INT_MAX)) {
    fParseError = MakeError(XML_ERR_INTERNAL_ERROR, "Document is too large");
    return false;
  }
  std::unique_ptr<xmlParserCtxt, TContextDeleter> ctxt(
      xmlCreateMemoryParserCtxt(text.data(), static_cast<int>(text.size())));
  if (!ctxt)
    throw std::bad_alloc();

  // Never the network, never the huge-document mode; entities are replaced by their text
  // (bounded by libxml2's expansion checks). The DTD is read only when asked for, and
  // then only from the named files (see the entity loader in xml_runtime.cpp).
  int parseOptions = XML_PARSE_NONET | XML_PARSE_NOENT;
  if (options.ResolveExternals)
    parseOptions |= XML_PARSE_DTDLOAD;
  if (utf16Text)
    parseOptions |= XML_PARSE_IGNORE_ENC;
  xmlCtxtUseOptions(ctxt.get(), parseOptions);
  if (!options.BaseUrl.empty()) {
    xmlFree(const_cast<char*>(ctxt->input->filename));
    ctxt->input->filename = reinterpret_cast<char*>(
        xmlStrdup(reinterpret_cast<const xmlChar*>(options.BaseUrl.c_str())));
  }

  TParseState state;
  state.Main = ctxt.get();
  state.Utf16Text = utf16Text;
  state.Utf8Text = text;
  ctxt->_private = &state;
  ctxt->sax->serror = OnParseError;

  xmlParseDocument(ctxt.get());
  xmlDoc* doc = ctxt->myDoc;
  ctxt->myDoc = nullptr;
  if (ctxt->wellFormed && !state.Captured && doc != nullptr) {
    fDoc.reset(doc);
    return true;
  }
  if (doc != nullptr)
    xmlFreeDoc(doc);
  if (state.Captured) {
    fParseError = state.Error;
  } else {
    const xmlError& last = ctxt->lastError;
    fParseError = MakeError(
        last.code != 0 ? last.code : XML_ERR_INTERNAL_ERROR,
        OneLine(last.message != nullptr ? last.message : "XML document is not well-formed"));
  }
  // Messages given outside the parser context (a failed encoding conversion, a refused
  // external resource) often name the real cause.
  const std::string outside = scope.JoinedMessages();
  if (!outside.empty())
    fParseError.Reason += " (" + OneLine(outside) + ")";
  return false;
}

} // namespace qs
