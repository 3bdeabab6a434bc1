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

// TTransformRun carries one transformation: the content document that each pre-transformation
// replaces in turn (the content's own document until the first one), and the chain of sheets
// being prepared (a sheet that names itself, directly or through others, would otherwise
// recurse without end). Sheets come compiled from the environment's cache, or from a cache of
// this run alone.
class TContent::TTransformRun {
public:
  TTransformRun(const TContentEnvironment& environment, const TXmlDocument& document)
      : fEnvironment(environment), fSource(&document),
        fCache(environment.SheetCache ? environment.SheetCache
                                      : std::make_shared<TStyleSheetCache>()) {
    fStylesFolder = environment.StylesFolder.empty() ? ProgramDataFolder() / "Templates" / "Styles"
                                                     : environment.StylesFolder;
  }

  // Render prepares the main sheet and returns its output. Raises Exception on a failure
  // that ends the transformation.
  std::string Render(const fs::path& styleSheet) {
    TXmlParseError loadError;
    const auto sheet = fCache->Get(styleSheet, Options(styleSheet), loadError);
    if (!sheet) {
      throw Exception(StyleSheetLoadError(styleSheet, loadError));
    }
    fChain.push_back(Identity(styleSheet));
    RunPreTransformations(*sheet);
    return sheet->Compiled.TransformToText(*fSource, fEnvironment.Parameters);
  }

private:
  static fs::path Identity(const fs::path& file) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(file, error);
    return error ? file.lexically_normal() : canonical;
  }

  TXslOptions Options(const fs::path& file) const {
    // Imports and document() may read the templates (styles, images) and the sheet's own
    // folder, nothing else.
    TXslOptions options;
    options.ReadableFolders = {fStylesFolder.parent_path(), file.parent_path()};
    return options;
  }

  void ReportError(const std::string& message) const {
    if (fEnvironment.ShowError) {
      fEnvironment.ShowError("Error", message);
    }
  }

  // RunPreTransformations applies, depth first and in document order, the sheets named by
  // the qs:applyxslt children of the sheet's root; a sheet that does not load is reported
  // and ends this level.
  void RunPreTransformations(const TStyleSheetCache::TSheet& sheet) {
    for (const std::string& href : sheet.PreTransformations) {
      // The name is appended to the folder as written: an absolute href does not leave it.
      const fs::path file = fStylesFolder.string() + "/" + href;
      std::error_code error;
      if (!fs::is_regular_file(file, error)) {
        continue;
      }
      TXmlParseError loadError;
      const auto preSheet = fCache->Get(file, Options(file), loadError);
      if (!preSheet) {
        ReportError(StyleSheetLoadError(file, loadError));
        return;
      }
      const fs::path identity = Identity(file);
      if (std::find(fChain.begin(), fChain.end(), identity) != fChain.end()) {
        ReportError(
            Format("The style sheet '%s' applies itself; it is skipped.", file.string().c_str()));
        continue;
      }
      fChain.push_back(identity);
      RunPreTransformations(*preSheet);
      fChain.pop_back();
      fReplaced = preSheet->Compiled.TransformToDocument(*fSource, fEnvironment.Parameters);
      fSource = &fReplaced;
    }
  }

  const TContentEnvironment& fEnvironment;
  const TXmlDocument* fSource;
  TXmlDocument fReplaced;
  std::shared_ptr<TStyleSheetCache> fCache;
  fs::path fStylesFolder;
  std::vector<fs::path> fChain;
};

std::optional<std::string> TContent::RenderPage(const fs::path& styleSheet) const {
  std::error_code missing;
  if (fKind != TContentKind::Document || styleSheet.empty() ||
      !fs::is_regular_file(styleSheet, missing)) {
    return std::nullopt;
  }
  try {
    TTransformRun run(fEnvironment, fDocument);
    return run.Render(styleSheet);
  } catch (const std::exception& error) {
    // The message may quote the sheet's own text; it is escaped so that the page shows it.
    return "<p>" + TextToHtml(error.what(), false) + "</p>";
  }
}

bool TContent::Transform(const fs::path& styleSheet, const fs::path& outputFile) {
  std::error_code missing;
  if (fKind != TContentKind::Document || styleSheet.empty() ||
      !fs::is_regular_file(styleSheet, missing)) {
    return false;
  }
  std::string message;
  try {
    TTransformRun run(fEnvironment, fDocument);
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
