// presentation/style_sheet_cache.h: compiled view style sheets kept between pages, so that a
// page costs one transformation and not a parse and compile of every sheet it uses.
//
// A sheet is compiled again when its file changes (modification time or size), so a style
// edited while the program runs shows at the next page. The cache keeps, beside the compiled
// sheet, the names of its pre-transformations (its qs:applyxslt children, in order).
//
// Threads: Get may be called from several threads; compiled sheets are never changed.
#pragma once

#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_stylesheet.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qs {

class TStyleSheetCache {
public:
  struct TSheet {
    TXslStylesheet Compiled;
    // PreTransformations are the href attributes of the sheet's qs:applyxslt children.
    std::vector<std::string> PreTransformations;
  };

  // Get returns the compiled sheet of the file. A file that does not load as XML gives null
  // with loadError filled (it is not cached, so a mended file is read at the next page);
  // a sheet that loads but does not compile raises Exception.
  std::shared_ptr<const TSheet> Get(const std::filesystem::path& file, const TXslOptions& options,
                                    TXmlParseError& loadError);

  // Compilations counts the sheets compiled so far (each change of a file compiles again).
  int Compilations() const;

private:
  struct TEntry {
    std::filesystem::file_time_type Modified;
    uintmax_t Size = 0;
    std::shared_ptr<const TSheet> Sheet;
  };
  mutable std::mutex fLock;
  std::map<std::string, TEntry> fEntries; // guarded by fLock
  int fCompilations = 0;                  // guarded by fLock
};

} // namespace qs
