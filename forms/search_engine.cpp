// forms/search_engine.cpp: the search-engine definition files and the result feed address.
#include "forms/search_engine.h"

#include "foundation/text/text_util.h"
#include "foundation/xml/xml_document.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace qs {
namespace {

// Strips blanks, tabs, carriage returns and line feeds from both ends. Text made only of these
// gives an empty string, so npos never reaches substr.
std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) {
    return {};
  }
  const size_t last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// Keeps ASCII letters, digits and "-._~" and writes every other byte as "%" plus two uppercase hex
// digits, so "c++" becomes "c%2B%2B". The output never holds "{" or "}", so keywords cannot bring
// in a placeholder that a later replacement would fill.
std::string StrictPercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// Equal length plus a case-insensitive prefix match means the whole strings match. So ".QSSRC"
// equals ".qssrc" but ".qssrcx" does not.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

// Only "1" or any case of "true" counts, with blanks allowed around it; a missing attribute or
// "yes" is false.
bool BooleanText(const std::string& text) {
  const std::string value = Trimmed(text);
  return value == "1" || EqualNoCase(value, "true");
}

// Only the first case-insensitive match is replaced; text without the placeholder is left as it
// is.
void ReplaceFirstNoCase(std::string& text, std::string_view placeholder, std::string_view by) {
  const auto found = std::search(text.begin(), text.end(), placeholder.begin(), placeholder.end(),
                                 [](char a, char b) {
                                   return std::tolower(static_cast<unsigned char>(a)) ==
                                          std::tolower(static_cast<unsigned char>(b));
                                 });
  if (found != text.end()) {
    text.replace(found, found + static_cast<std::ptrdiff_t>(placeholder.size()), by);
  }
}

} // namespace

bool LoadSearchEngine(const std::filesystem::path& file, TSearchEngine& engine) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  TXmlDocument document;
  // An unreadable file or one that does not parse gives false before engine is touched.
  if (!document.Load(bytes.str())) {
    return false;
  }
  const TXmlNode root = document.DocumentElement();
  // The root element's name must be exactly "search", while its type attribute may be in any case.
  if (!root || root.Name() != "search" || !EqualNoCase(Trim(root.Attribute("type")), "feed")) {
    return false;
  }
  // After this reset, a false return leaves the fields read so far in engine.
  engine = TSearchEngine();
  engine.Name = Trimmed(root.SelectSingle("name").Text());
  const TXmlNode query = root.SelectSingle("query");
  engine.Query = Trimmed(!query ? std::string() : query.Text());
  if (engine.Name.empty() || engine.Query.empty()) {
    return false;
  }
  // query is not null here, since a missing query element gave an empty Query and returned above.
  engine.UrlEncode = BooleanText(query.Attribute("urlencode"));
  engine.Description = Trimmed(root.SelectSingle("description").Text());
  engine.Link = Trimmed(root.SelectSingle("link").Text());
  // filename() drops any folder part, so an icon text of "../x.bmp" resolves to x.bmp beside the
  // definition file.
  if (const std::string icon = Trimmed(root.SelectSingle("icon").Text()); !icon.empty()) {
    // Only a file of the definition's own folder.
    engine.Icon = file.parent_path() / std::filesystem::path(icon).filename();
  }
  return true;
}

std::vector<TSearchEngine> LoadSearchEngines(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // With the error_code overloads, a folder that cannot be opened gives an empty list instead of
  // an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file(error) && EqualNoCase(entry.path().extension().string(), ".qssrc")) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  std::vector<TSearchEngine> engines;
  for (const auto& file : files) {
    TSearchEngine engine;
    if (LoadSearchEngine(file, engine)) {
      engines.push_back(std::move(engine));
    }
  }
  return engines;
}

std::string SearchFeedUrl(const TSearchEngine& engine, std::string_view keywords) {
  const std::string trimmed = Trimmed(keywords);
  std::string terms;
  if (engine.UrlEncode) {
    terms = StrictPercentEncode(trimmed);
  } else {
    std::string word;
    // Each blank closes a word, so "c++ C#" becomes "c%2B%2B+C%23", and two blanks in a row give
    // "++". With the encode flag the same keywords give "c%2B%2B%20C%23".
    for (const char c : trimmed) {
      if (c == ' ') {
        terms += StrictPercentEncode(word) + '+';
        word.clear();
      } else {
        word += c;
      }
    }
    terms += StrictPercentEncode(word);
  }
  std::string url = engine.Query;
  ReplaceFirstNoCase(url, "{searchTerms}", terms);
  ReplaceFirstNoCase(url, "{count}", "100");
  ReplaceFirstNoCase(url, "{startIndex}", "1");
  ReplaceFirstNoCase(url, "{startPage}", "1");
  return url;
}

} // namespace qs
