// forms/search_engine.h: TSearchEngine, a web service that answers a keyword query with a
// feed, read from the search-engine definition files (".qssrc" in the program's "Search"
// folder), and SearchFeedUrl, the result feed's address for some keywords.
//
// A definition file is an XML document:
//
//   path                        meaning
//   /search/@type               must be "feed" (any case); other documents are ignored
//   /search/name                the engine's name (required)
//   /search/query               the query template (required), with the placeholders
//                               {searchTerms}, {count}, {startIndex}, {startPage}
//   /search/query/@urlencode    "true"/"1": the keywords are percent-encoded
//   /search/description         description
//   /search/link                a web page about the engine
//   /search/icon                a bitmap file in the same folder shown beside the name
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

class TSearchEngine {
public:
  std::string Name;
  std::string Description;
  std::string Link;
  std::string Query;
  bool UrlEncode = false;
  std::filesystem::path Icon; // empty when the file names none
};

// LoadSearchEngine reads one definition file; false when it is unusable (does not parse,
// its type is not "feed", or it lacks a name or a query).
bool LoadSearchEngine(const std::filesystem::path& file, TSearchEngine& engine);
// LoadSearchEngines reads every ".qssrc" file of folder, in name order, skipping unusable
// ones without a message.
std::vector<TSearchEngine> LoadSearchEngines(const std::filesystem::path& folder);

// SearchFeedUrl fills the engine's query template: the keywords are trimmed and written
// percent-encoded (RFC 3986: every byte but letters, digits and "-._~"), so that "c++" and
// "C#" reach the engine as typed; without the engine's encode flag the blanks between them
// become "+". The first occurrence of each placeholder (any case) is replaced:
// "{searchTerms}" by the keywords, "{count}" by "100", "{startIndex}" and "{startPage}" by
// "1".
std::string SearchFeedUrl(const TSearchEngine& engine, std::string_view keywords);

} // namespace qs
