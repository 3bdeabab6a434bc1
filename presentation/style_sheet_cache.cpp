// presentation/style_sheet_cache.cpp: loading, compiling and keeping the view style sheets.
#include "presentation/style_sheet_cache.h"

#include "foundation/text/text_file.h"
#include "presentation/content.h"

namespace qs {

namespace fs = std::filesystem;

std::shared_ptr<const TStyleSheetCache::TSheet>
TStyleSheetCache::Get(const fs::path& file, const TXslOptions& options, TXmlParseError& loadError) {
  std::error_code error;
  // If either the time or the size cannot be read, error stays set. The cached entry is then
  // ignored and the new sheet is not stored, so such a file is compiled on every call.
  const fs::file_time_type modified = fs::last_write_time(file, error);
  const uintmax_t size = error ? 0 : fs::file_size(file, error);
  // The key is the lexically normal form of the path, so "a/./s.qsxsl" and "a/s.qsxsl" share one
  // entry.
  const std::string key = file.lexically_normal().string();
  {
    std::lock_guard guard(fLock);
    const auto found = fEntries.find(key);
    if (found != fEntries.end() && !error && found->second.Modified == modified &&
        found->second.Size == size) {
      return found->second.Sheet;
    }
  }
  // The lock is not held while loading and compiling, so two threads can compile the same file at
  // once. Both count as compilations, and the later assignment stays in the map.
  TXmlDocument document;
  if (!document.Load(ReadFileText(file), {.BaseUrl = file.string()})) {
    loadError = document.ParseError();
    return nullptr;
  }
  auto sheet = std::make_shared<TSheet>(TSheet{TXslStylesheet::Compile(document, options), {}});
  // Only direct children of the document element are looked at, in document order.
  for (const TXmlNode& child : document.DocumentElement().Children()) {
    if (child.Type() == TXmlNodeType::Element && child.LocalName() == "applyxslt" &&
        child.NamespaceUri() == kContentNamespace && child.AttributeNode("href")) {
      sheet->PreTransformations.push_back(child.Attribute("href"));
    }
  }
  std::lock_guard guard(fLock);
  ++fCompilations;
  if (!error) {
    fEntries[key] = TEntry{modified, size, sheet};
  }
  return sheet;
}

int TStyleSheetCache::Compilations() const {
  std::lock_guard guard(fLock);
  return fCompilations;
}

} // namespace qs
