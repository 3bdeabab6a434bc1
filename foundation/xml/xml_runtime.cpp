// foundation/xml/xml_runtime.cpp: one-time library set-up, the external resource gate and the
// per-thread message sinks of the XML service.
#include "foundation/xml/xml_runtime.h"

#include "foundation/base/ansi_code_page.h"
#include "foundation/base/format.h"
#include "foundation/base/unicode.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <iterator>
#include <mutex>
#include <system_error>

namespace qs::xml_detail {
namespace {

thread_local TThreadScope* tCurrentScope = nullptr;

std::string TrimLineBreaks(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

// LocalFilePath turns a file: URL or a plain path into a path; empty for other schemes.
std::filesystem::path LocalFilePath(const char* url) {
  std::string text(url);
  if (text.rfind("file://", 0) == 0) {
    text.erase(0, 7);
    if (text.rfind("localhost/", 0) == 0)
      text.erase(0, 9);
    char* unescaped = xmlURIUnescapeString(text.c_str(), 0, nullptr);
    if (unescaped == nullptr)
      return {};
    text = unescaped;
    xmlFree(unescaped);
  } else if (text.find("://") != std::string::npos) {
    return {};
  }
  if (text.empty())
    return {};
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(text, error);
  return error ? std::filesystem::path() : path;
}

// FindNamedFile looks an identifier up in the named entity and DTD files.
const std::filesystem::path* FindNamedFile(const TExternalAccess& access, const char* key) {
  if (key == nullptr)
    return nullptr;
  auto it = access.NamedFiles.find(key);
  return it == access.NamedFiles.end() ? nullptr : &it->second;
}

// ExternalEntityLoader replaces libxml2's loader for every parse in the process: it reads
// only the files that the current thread's scope names or allows, never the network.
xmlParserInputPtr ExternalEntityLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
  TThreadScope* scope = TThreadScope::Current();
  if (scope != nullptr) {
    const TExternalAccess& access = scope->Access();
    const std::filesystem::path* named = FindNamedFile(access, id);
    if (named == nullptr)
      named = FindNamedFile(access, url);
    if (named != nullptr)
      return xmlNewInputFromFile(ctxt, named->c_str());
    if (url != nullptr) {
      const std::filesystem::path local = LocalFilePath(url);
      if (!local.empty() && IsInsideFolders(local, access.ReadableFolders))
        return xmlNewInputFromFile(ctxt, local.c_str());
    }
    scope->AddMessage(Format("Reading the external resource \"%s\" is not allowed\n",
                             url != nullptr ? url : (id != nullptr ? id : "")));
  }
  return nullptr;
}

// XsltReadCheck decides libxslt's file reads (imports, includes, document()).
int XsltReadCheck(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* value) {
  TThreadScope* scope = TThreadScope::Current();
  if (scope == nullptr || value == nullptr)
    return 0;
  if (FindNamedFile(scope->Access(), value) != nullptr)
    return 1;
  const std::filesystem::path local = LocalFilePath(value);
  return !local.empty() && IsInsideFolders(local, scope->Access().ReadableFolders) ? 1 : 0;
}

// libxslt reports through one process-wide printf-style function; the messages go to the
// calling thread's scope. A message may arrive in several pieces.
void XsltGenericError(void*, const char* format, ...) {
  TThreadScope* scope = TThreadScope::Current();
  if (scope == nullptr)
    return;
  va_list args;
  va_start(args, format);
  std::string piece = FormatV(format, args);
  va_end(args);
  scope->AddMessage(std::move(piece));
}

// Messages from libxml2 outside a parser context of ours (XPath errors during a
// transformation, documents read by document()) reach this per-thread handler.
void StructuredError(void* userData, xmlErrorPtr error) {
  if (error == nullptr || error->level == XML_ERR_WARNING || error->message == nullptr)
    return;
  static_cast<TThreadScope*>(userData)->AddMessage(error->message);
}

// Windows-1252 is decoded with the program's own table: the system converter refuses the
// five bytes the code page leaves undefined and would fail a whole feed over one of them.
int AnsiToUtf8Chunk(unsigned char* out, int* outLength, const unsigned char* in, int* inLength) {
  int read = 0;
  int written = 0;
  std::string character;
  while (read < *inLength) {
    character.clear();
    AppendUtf8(character, AnsiToUnicode(in[read]));
    if (written + static_cast<int>(character.size()) > *outLength)
      break;
    std::copy(character.begin(), character.end(), out + written);
    written += static_cast<int>(character.size());
    ++read;
  }
  *inLength = read;
  *outLength = written;
  return written;
}

// Utf8ToAnsiChunk stops with -2 at a character the code page lacks, so that libxml2 writes
// a character reference for it.
int Utf8ToAnsiChunk(unsigned char* out, int* outLength, const unsigned char* in, int* inLength) {
  static const std::array<char32_t, 256> table = [] {
    std::array<char32_t, 256> codes{};
    for (int byte = 0; byte < 256; ++byte)
      codes[byte] = AnsiToUnicode(static_cast<unsigned char>(byte));
    return codes;
  }();
  const std::string_view text(reinterpret_cast<const char*>(in), static_cast<size_t>(*inLength));
  size_t read = 0;
  int written = 0;
  int result = 0;
  while (read < text.size() && written < *outLength) {
    const unsigned char lead = in[read];
    const size_t need = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (read + need > text.size())
      break; // an incomplete character waits for the next chunk
    size_t next = read;
    const char32_t c = DecodeUtf8(text, next);
    const auto found = std::find(table.begin(), table.end(), c);
    if (found == table.end()) {
      result = -2;
      break;
    }
    out[written++] = static_cast<unsigned char>(found - table.begin());
    read = next;
  }
  *inLength = static_cast<int>(read);
  *outLength = written;
  return result < 0 ? result : written;
}

void InitialiseOnce() {
  xmlInitParser();
  xmlSetExternalEntityLoader(ExternalEntityLoader);
  // Registered handlers live until the process ends.
  xmlNewCharEncodingHandler("WINDOWS-1252", AnsiToUtf8Chunk, Utf8ToAnsiChunk);
  xmlAddEncodingAlias("WINDOWS-1252", "CP1252");
  xsltInit();
  xsltSetGenericErrorFunc(nullptr, XsltGenericError);
  xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
  xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_FILE, XsltReadCheck);
  xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
  xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
  xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
  xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
  // The preferences live for the whole process: every transformation refers to them.
  xsltSetDefaultSecurityPrefs(prefs);
}

// The thread's previous libxml2 handler, restored when the outermost scope ends.
struct TSavedHandler {
  xmlStructuredErrorFunc Function;
  void* Context;
};
thread_local TSavedHandler tSavedHandler{};

} // namespace

void EnsureXmlRuntime() {
  static std::once_flag once;
  std::call_once(once, InitialiseOnce);
}

TThreadScope::TThreadScope(const TExternalAccess& access) : fAccess(access), fOuter(tCurrentScope) {
  EnsureXmlRuntime();
  if (fOuter == nullptr)
    tSavedHandler = {xmlStructuredError, xmlStructuredErrorContext};
  xmlSetStructuredErrorFunc(this, StructuredError);
  tCurrentScope = this;
}

TThreadScope::~TThreadScope() {
  tCurrentScope = fOuter;
  if (fOuter != nullptr)
    xmlSetStructuredErrorFunc(fOuter, StructuredError);
  else
    xmlSetStructuredErrorFunc(tSavedHandler.Context, tSavedHandler.Function);
}

TThreadScope* TThreadScope::Current() {
  return tCurrentScope;
}

void TThreadScope::AddMessage(std::string message) {
  // A piece that does not end a line is continued by the next one.
  const bool open =
      !fMessages.empty() && !fMessages.back().empty() && fMessages.back().back() != '\n';
  if (open)
    fMessages.back() += message;
  else
    fMessages.push_back(std::move(message));
}

std::string TThreadScope::JoinedMessages() const {
  std::string joined;
  for (const std::string& message : fMessages) {
    const std::string line = TrimLineBreaks(message);
    if (line.empty() || joined == line || joined.ends_with("\n" + line))
      continue; // the same failure is often reported twice in a row
    if (!joined.empty())
      joined += '\n';
    joined += line;
  }
  return joined;
}

bool IsInsideFolders(const std::filesystem::path& file,
                     const std::vector<std::filesystem::path>& folders) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(file, error);
  if (error)
    return false;
  for (const std::filesystem::path& folder : folders) {
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder, error);
    if (error)
      continue;
    auto [baseEnd, fileIt] =
        std::mismatch(base.begin(), base.end(), canonical.begin(), canonical.end());
    // A trailing separator of the folder shows as one empty last element.
    if (baseEnd == base.end() || (std::next(baseEnd) == base.end() && baseEnd->empty()))
      return fileIt != canonical.end();
  }
  return false;
}

} // namespace qs::xml_detail
