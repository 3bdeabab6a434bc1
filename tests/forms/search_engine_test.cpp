// Tests of the search-engine definitions: which files are listed, the result feed's address
// with its placeholders and keyword encoding, and the engines shipped in data/Search.
#include "forms/search_engine.h"

#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qs {
namespace {

TEST(SearchFeedUrlTest, PlaceholdersAndEncoding) {
  struct TCase {
    const char* Query;
    bool Encode;
    const char* Keywords;
    const char* Url;
  };
  const std::vector<TCase> cases = {
      // Two keywords without encoding are joined by "+"; the count is 100.
      {"http://s.example/?q={searchTerms}&n={count}", false, " red  apples ",
       "http://s.example/?q=red++apples&n=100"},
      // Only the first occurrence of a placeholder is replaced; any case matches.
      {"http://s.example/{SEARCHTERMS}/{searchTerms}?i={startIndex}&p={StartPage}", true, "a b",
       "http://s.example/a%20b/{searchTerms}?i=1&p=1"},
      // "c++" and "C#" reach the engine as typed, with or without the encode flag.
      {"http://s.example/?q={searchTerms}", true, "c++ C#", "http://s.example/?q=c%2B%2B%20C%23"},
      {"http://s.example/?q={searchTerms}", false, "c++ C#", "http://s.example/?q=c%2B%2B+C%23"},
      {"http://s.example/?q={searchTerms}", true, "Zürich & co",
       "http://s.example/?q=Z%C3%BCrich%20%26%20co"},
      {"http://s.example/feed", true, "x", "http://s.example/feed"},
  };
  for (const TCase& c : cases) {
    TSearchEngine engine;
    engine.Query = c.Query;
    engine.UrlEncode = c.Encode;
    EXPECT_EQ(SearchFeedUrl(engine, c.Keywords), c.Url) << c.Query << " " << c.Keywords;
  }
}

TEST(SearchEngineTest, UnusableDefinitionsAreSkipped) {
  test::TempDir folder;
  auto write = [&](const char* name, const std::string& text) {
    std::ofstream(folder.Path() / name) << text;
  };
  write("b_good.qssrc", "<search type='FEED'><name>Good</name><description>d</description>"
                        "<link>http://g.example/</link><icon>../../etc/g.bmp</icon>"
                        "<query urlencode='true'>http://g.example/?q={searchTerms}</query>"
                        "</search>");
  write("a_plain.qssrc", "<search type='feed'><name>Plain</name><query>http://p/</query></search>");
  write("c_html.qssrc", "<search type='html'><name>Page</name><query>http://h/</query></search>");
  write("d_noname.qssrc", "<search type='feed'><query>http://n/</query></search>");
  write("e_noquery.qssrc", "<search type='feed'><name>No query</name></search>");
  write("f_broken.qssrc", "<search type='feed'><name>Broken");
  write("g_other.xml", "<search type='feed'><name>Other</name><query>http://o/</query></search>");
  std::filesystem::create_directory(folder.Path() / "h_folder.qssrc");

  const std::vector<TSearchEngine> engines = LoadSearchEngines(folder.Path());
  ASSERT_EQ(engines.size(), 2u);
  EXPECT_EQ(engines[0].Name, "Plain");
  EXPECT_FALSE(engines[0].UrlEncode);
  EXPECT_EQ(engines[1].Name, "Good");
  EXPECT_TRUE(engines[1].UrlEncode);
  EXPECT_EQ(engines[1].Description, "d");
  EXPECT_EQ(engines[1].Link, "http://g.example/");
  // An icon is only ever a file of the definitions' own folder.
  EXPECT_EQ(engines[1].Icon, folder.Path() / "g.bmp");
}

TEST(SearchEngineTest, ShippedEnginesAreAllUsable) {
  const std::filesystem::path folder = test::FixturePath("../../data/Search");
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files += entry.path().extension() == ".qssrc" ? 1 : 0;
  }
  const std::vector<TSearchEngine> engines = LoadSearchEngines(folder);
  EXPECT_GE(engines.size(), 3u);
  EXPECT_EQ(engines.size(), files);
  for (const TSearchEngine& engine : engines) {
    const std::string url = SearchFeedUrl(engine, "open source");
    EXPECT_EQ(url.rfind("https://", 0), 0u) << engine.Name;
    EXPECT_NE(url.find("open%20source"), std::string::npos) << engine.Name;
    EXPECT_EQ(url.find('{'), std::string::npos) << engine.Name;
  }
}

} // namespace
} // namespace qs
