// foundation/xml/xml_stylesheet.h: XSLT 1.0 style sheets, compiled once and applied to documents.
//
// Rendering applies the program's style sheets to the content document; the loader uses
// the identity sheet to re-serialise a parsed feed. A transformation may not write files,
// create folders or use the network, and reads local files (imports, includes,
// document()) only inside the folders the caller names.
//
//   TXmlDocument sheetDoc;
//   if (!sheetDoc.Load(bytes, {.BaseUrl = path}))
//     ...
//   TXslStylesheet sheet = TXslStylesheet::Compile(sheetDoc, {.ReadableFolders = {styles}});
//   std::string html = sheet.TransformToText(content, {{"ColorsText", "#000000"}});
//
// Threads: a compiled style sheet is never changed after Compile, so it may be applied
// from several threads at once (each with its own source document).
#pragma once

#include "foundation/xml/xml_document.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct _xsltStylesheet;

namespace qs {

struct TXslOptions {
  // Folders whose files the sheet may read through xsl:import, xsl:include and document().
  std::vector<std::filesystem::path> ReadableFolders;
};

// TXslParameters are top-level parameter values, applied by name as strings.
using TXslParameters = std::vector<std::pair<std::string, std::string>>;

class TXslStylesheet {
public:
  // Compile builds a style sheet from a copy of a loaded sheet document; the document can
  // be reused or dropped afterwards. Raises qs::Exception with the processor's messages.
  static TXslStylesheet Compile(const TXmlDocument& sheet, TXslOptions options = {});

  // Parameters: each pair sets the top-level xsl:param of that name (names compare
  // case-sensitively) for this one transformation; the value is passed as a string and is
  // never evaluated as an expression, so quotes and markup in it are harmless. A name the
  // sheet does not declare has no effect. The result equals what the sheet would give if
  // the xsl:param element held the value as its text, but the compiled sheet itself is
  // left unchanged, which keeps it shareable between threads.

  // TransformToDocument returns the result tree. Raises qs::Exception when the
  // transformation fails (xsl:message terminate="yes", a forbidden file access, ...).
  TXmlDocument TransformToDocument(const TXmlDocument& source,
                                   const TXslParameters& parameters = {}) const;
  // TransformToText serialises the result as the sheet's xsl:output says (method xml, html
  // or text, its encoding, indent and declaration); the bytes are in that encoding.
  std::string TransformToText(const TXmlDocument& source,
                              const TXslParameters& parameters = {}) const;

private:
  struct TSheetDeleter {
    void operator()(_xsltStylesheet* sheet) const;
  };
  TXslStylesheet() = default;
  TXmlDocument Apply(const TXmlDocument& source, const TXslParameters& parameters) const;

  std::unique_ptr<_xsltStylesheet, TSheetDeleter> fSheet;
  TXslOptions fOptions;
};

} // namespace qs
