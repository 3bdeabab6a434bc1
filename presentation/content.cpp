// presentation/content.cpp: the kinds of a content and the transformation of the content document
// through a view style sheet and its chain of pre-transformations.
#include "presentation/content.h"

#include "foundation/base/exception.h"
#include "foundation/base/format.h"
#include "foundation/base/program_paths.h"
#include "foundation/text/html_text.h"
#include "foundation/text/text_file.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace qs {

namespace fs = std::filesystem;

TContent::TContent(TContentEnvironment environment) : fEnvironment(std::move(environment)) {}

void TContent::Clear() {
  fKind = TContentKind::None;
  fPageText.clear();
  fHtmlText.clear();
  fDocument = TXmlDocument();
}

void TContent::SetAddress(std::string url) {
  Clear();
  fKind = TContentKind::Address;
  fPageText = std::move(url);
}

void TContent::SetStoredPage(std::string page) {
  Clear();
  fKind = TContentKind::StoredPage;
  fPageText = std::move(page);
}

void TContent::SetHtml(std::string html) {
  Clear();
  fKind = TContentKind::Html;
  fHtmlText = std::move(html);
}

std::string StyleSheetLoadError(const fs::path& file, const TXmlParseError& error) {
  return Format("Error loading file: '%s'\r\n\r\n%s\r\nError at line: %d, col: %d\r\nSource: %s",
                file.string().c_str(), error.Reason.c_str(), error.Line, error.LinePosition,
                error.SourceText.c_str());
}

// TTransformRun carries one transformation: the content document copy that each sheet
// replaces in turn, and the chain of sheets being prepared (a sheet that names itself,
// directly or through others, would otherwise recurse without end).
class TContent::TTransformRun {
public:
  TTransformRun(const TContentEnvironment& environment, TXmlDocument document)
      : fEnvironment(environment), fDocument(std::move(document)) {
    fStylesFolder = environment.StylesFolder.empty() ? ProgramDataFolder() / "Templates" / "Styles"
                                                     : environment.StylesFolder;
  }

  // Render prepares the main sheet and returns its output. Raises Exception on a failure
  // that ends the transformation.
  std::string Render(const fs::path& styleSheet) {
    TXmlDocument sheet;
    if (!LoadSheet(styleSheet, sheet)) {
      throw Exception(StyleSheetLoadError(styleSheet, sheet.ParseError()));
    }
    fChain.push_back(Identity(styleSheet));
    RunPreTransformations(sheet);
    return Compile(sheet, styleSheet).TransformToText(fDocument, fEnvironment.Parameters);
  }

private:
  static fs::path Identity(const fs::path& file) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(file, error);
    return error ? file.lexically_normal() : canonical;
  }

  static bool LoadSheet(const fs::path& file, TXmlDocument& sheet) {
    return sheet.Load(ReadFileText(file), {.BaseUrl = file.string()});
  }

  TXslStylesheet Compile(const TXmlDocument& sheet, const fs::path& file) const {
    // Imports and document() may read the templates (styles, images) and the sheet's own
    // folder, nothing else.
    TXslOptions options;
    options.ReadableFolders = {fStylesFolder.parent_path(), file.parent_path()};
    return TXslStylesheet::Compile(sheet, std::move(options));
  }

  void ReportError(const std::string& message) const {
    if (fEnvironment.ShowError) {
      fEnvironment.ShowError("Error", message);
    }
  }

  // RunPreTransformations applies, depth first and in document order, the sheets named by
  // the qs:applyxslt children of the sheet's root; a sheet that does not load is reported
  // and ends this level.
  void RunPreTransformations(const TXmlDocument& sheet) {
    for (const TXmlNode& child : sheet.DocumentElement().Children()) {
      if (child.Type() != TXmlNodeType::Element || child.LocalName() != "applyxslt" ||
          child.NamespaceUri() != kContentNamespace || !child.AttributeNode("href")) {
        continue;
      }
      // The name is appended to the folder as written: an absolute href does not leave it.
      const fs::path file = fStylesFolder.string() + "/" + child.Attribute("href");
      std::error_code error;
      if (!fs::is_regular_file(file, error)) {
        continue;
      }
      TXmlDocument preSheet;
      if (!LoadSheet(file, preSheet)) {
        ReportError(StyleSheetLoadError(file, preSheet.ParseError()));
        return;
      }
      const fs::path identity = Identity(file);
      if (std::find(fChain.begin(), fChain.end(), identity) != fChain.end()) {
        ReportError(
            Format("The style sheet '%s' applies itself; it is skipped.", file.string().c_str()));
        continue;
      }
      fChain.push_back(identity);
      RunPreTransformations(preSheet);
      fChain.pop_back();
      fDocument = Compile(preSheet, file).TransformToDocument(fDocument, fEnvironment.Parameters);
    }
  }

  const TContentEnvironment& fEnvironment;
  TXmlDocument fDocument;
  fs::path fStylesFolder;
  std::vector<fs::path> fChain;
};

bool TContent::Transform(const fs::path& styleSheet, const fs::path& outputFile) {
  std::error_code missing;
  if (fKind != TContentKind::Document || styleSheet.empty() ||
      !fs::is_regular_file(styleSheet, missing)) {
    return false;
  }
  std::string message;
  try {
    TXmlDocument copy;
    if (!copy.Load(fDocument.Xml())) {
      throw Exception("The content document cannot be read: " + copy.ParseError().Reason);
    }
    TTransformRun run(fEnvironment, std::move(copy));
    std::string output = run.Render(styleSheet);
    if (outputFile.empty()) {
      SetHtml(std::move(output));
      return true;
    }
    WriteFileText(outputFile, output, true);
    return true;
  } catch (const std::exception& error) {
    message = error.what();
  }
  // The message may quote the sheet's own text; it is escaped so that the page shows it.
  std::string html = "<p>" + TextToHtml(message, false) + "</p>";
  if (!outputFile.empty()) {
    try {
      WriteFileText(outputFile, html, true);
      return false;
    } catch (const std::exception& error) {
      message += "\r\n\r\n";
      message += error.what();
      html = "<p>" + TextToHtml(message, false) + "</p>";
    }
  }
  if (fEnvironment.ShowError) {
    fEnvironment.ShowError("Error", message);
  }
  SetHtml(std::move(html));
  return false;
}

} // namespace qs
