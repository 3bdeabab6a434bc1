// foundation/xml/xml_stylesheet.cpp: compiling and applying XSLT style sheets with libxslt.
#include "foundation/xml/xml_stylesheet.h"

#include "foundation/base/exception.h"
#include "foundation/xml/xml_runtime.h"
#include "foundation/xml/xml_text.h"

#include <libxml/tree.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

namespace qs {
namespace {

// Only the readable folders carry over, so NamedFiles stays empty and no entity or DTD identifier
// maps to a local file during compilation or transformation.
xml_detail::TExternalAccess AccessFor(const TXslOptions& options) {
  xml_detail::TExternalAccess access;
  access.ReadableFolders = options.ReadableFolders;
  return access;
}

// The messages the scope gathered go after a colon and a line break; if the libraries reported
// nothing, the message comes back unchanged.
std::string WithDetails(std::string message, const xml_detail::TThreadScope& scope) {
  const std::string details = scope.JoinedMessages();
  if (!details.empty())
    message += ":\n" + details;
  return message;
}

struct TTransformContextDeleter {
  void operator()(xsltTransformContext* ctxt) const { xsltFreeTransformContext(ctxt); }
};

} // namespace

void TXslStylesheet::TSheetDeleter::operator()(_xsltStylesheet* sheet) const {
  xsltFreeStylesheet(sheet);
}

// The scope comes first so that imports and includes read while compiling are held to the readable
// folders and their messages are gathered.
TXslStylesheet TXslStylesheet::Compile(const TXmlDocument& sheet, TXslOptions options) {
  const xml_detail::TExternalAccess access = AccessFor(options);
  xml_detail::TThreadScope scope(access);
  if (!sheet.DocumentElement())
    throw Exception("The style sheet document is empty");
  // On success libxslt takes ownership of the document it compiles and frees it with the sheet, so
  // a deep copy keeps the caller's document untouched and reusable.
  xmlDoc* copy = xmlCopyDoc(sheet.Raw(), 1);
  if (copy == nullptr)
    throw std::bad_alloc();
  xsltStylesheet* compiled = xsltParseStylesheetDoc(copy);
  if (compiled == nullptr) {
    // On failure libxslt leaves the document to its caller.
    xmlFreeDoc(copy);
    throw Exception(WithDetails("Invalid style sheet", scope));
  }
  TXslStylesheet result;
  result.fSheet.reset(compiled);
  result.fOptions = std::move(options);
  return result;
}

TXmlDocument TXslStylesheet::Apply(const TXmlDocument& source,
                                   const TXslParameters& parameters) const {
  // Each call makes its own scope on the calling thread's stack, so concurrent transformations
  // never share a policy or a message list.
  const xml_detail::TExternalAccess access = AccessFor(fOptions);
  xml_detail::TThreadScope scope(access);
  // Parameters and run state live in this per-call context, which is why the compiled sheet is
  // never written to.
  std::unique_ptr<xsltTransformContext, TTransformContextDeleter> ctxt(
      xsltNewTransformContext(fSheet.get(), source.Raw()));
  if (!ctxt)
    throw std::bad_alloc();
  for (const auto& [name, value] : parameters) {
    // An empty name is rejected before validation; xmlValidateQName returns 0 only for a
    // well-formed qualified name.
    if (name.empty() || xmlValidateQName(BAD_CAST name.c_str(), 0) != 0)
      throw Exception("Invalid style sheet parameter name \"" + name + "\"");
    const std::string clean = SanitizeXmlText(value);
    // The quoting call binds the value as a string literal rather than an XPath expression; the
    // text is sanitised first so it holds only allowed characters.
    if (xsltQuoteOneUserParam(ctxt.get(), BAD_CAST name.c_str(), BAD_CAST clean.c_str()) != 0)
      throw Exception(WithDetails("Cannot set the style sheet parameter \"" + name + "\"", scope));
  }
  xmlDoc* result =
      xsltApplyStylesheetUser(fSheet.get(), source.Raw(), nullptr, nullptr, nullptr, ctxt.get());
  // A stopped or failed run, such as xsl:message terminate="yes", can still return a partial tree,
  // so the context state is checked as well as the pointer.
  const bool failed = ctxt->state == XSLT_STATE_ERROR || ctxt->state == XSLT_STATE_STOPPED;
  if (result == nullptr || failed) {
    if (result != nullptr)
      xmlFreeDoc(result);
    throw Exception(WithDetails("The style sheet transformation failed", scope));
  }
  return TXmlDocument::Adopt(result);
}

TXmlDocument TXslStylesheet::TransformToDocument(const TXmlDocument& source,
                                                 const TXslParameters& parameters) const {
  return Apply(source, parameters);
}

std::string TXslStylesheet::TransformToText(const TXmlDocument& source,
                                            const TXslParameters& parameters) const {
  TXmlDocument result = Apply(source, parameters);
  xmlChar* text = nullptr;
  int size = 0;
  // Serialisation follows the sheet's xsl:output; text may stay null for an empty result.
  if (xsltSaveResultToString(&text, &size, result.Raw(), fSheet.get()) != 0)
    throw Exception("Cannot serialise the style sheet result");
  std::string bytes;
  if (text != nullptr) {
    // The copy uses the returned size rather than a terminating zero, so output in encodings that
    // contain zero bytes is kept whole.
    bytes.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
    xmlFree(text);
  }
  return bytes;
}

} // namespace qs
