// Tests of link detection, quote levels and the markup of plain-text articles.
#include "foundation/text/article_markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qs {
namespace {

// Visible shows placeholders as brackets so expectations read like HTML.
std::string Visible(std::string s) {
  // Visible takes s by value, so the caller's marked line is left unchanged; only kTagOpen and
  // kTagClose are rewritten, so a real angle bracket in the text would look the same as a
  // placeholder here.
  for (char& c : s)
    c = c == kTagOpen ? '<' : c == kTagClose ? '>' : c;
  return s;
}

// One input line and the text expected after linking, as Visible shows it.
struct LinkCase {
  std::string line, marked;
};

TEST(LinkifyUrl, LinksTheFirstAddressInAnchorOrder) {
  const LinkCase cases[] = {
      {"see www.example.com.",
       "see <a href=\"http://www.example.com\" target=\"_blank\">www.example.com</a>."},
      {"(http://example.com/a_b?x=1&y=2)",
       "(<a href=\"http://example.com/a_b?x=1&amp;y=2\" target=\"_blank\">"
       "http://example.com/a_b?x=1&y=2</a>)"},
      {"go www.b.org or http://a.org/x",
       "go www.b.org or <a href=\"http://a.org/x\" target=\"_blank\">http://a.org/x</a>"},
      {"ftp.example.net/pub/", "<a href=\"http://ftp.example.net/pub/\" target=\"_blank\">"
                               "ftp.example.net/pub/</a>"},
      {"http://localhost/x", "http://localhost/x"},
      {"nothing here", "nothing here"},
      // A quote ends the address, so the attribute cannot be closed from the text.
      {"http://evil.example/\"onmouseover=\"alert(1)",
       "<a href=\"http://evil.example/\" target=\"_blank\">http://evil.example/</a>"
       "\"onmouseover=\"alert(1)"},
  };
  for (const LinkCase& c : cases) {
    // c is const, so the line is copied before LinkifyUrl rewrites it in place.
    std::string line = c.line;
    LinkifyUrl(line);
    // Streaming c.line names the failing case in the report.
    EXPECT_EQ(Visible(line), c.marked) << c.line;
  }
}

TEST(LinkifyMailAndNews, LinksMailAndNewsAddresses) {
  // Mail links get no target attribute and keep a leading mailto: in their text. A trailing period
  // is left out, and neither an empty local part nor a domain without a dot is linked.
  const LinkCase cases[] = {
      {"write to ann@example.org.",
       "write to <a href=\"mailto:ann@example.org\">ann@example.org</a>."},
      {"see news:comp.lang.c", "see <a href=\"news:comp.lang.c\">news:comp.lang.c</a>"},
      {"mailto:bob@example.com", "<a href=\"mailto:bob@example.com\">mailto:bob@example.com</a>"},
      {"@example.org", "@example.org"},
      {"user@localhost", "user@localhost"},
  };
  for (const LinkCase& c : cases) {
    std::string line = c.line;
    LinkifyMailAndNews(line);
    EXPECT_EQ(Visible(line), c.marked) << c.line;
  }
}

TEST(LinkifyMailAndNews, LeavesAddressesInsideExistingLinksAlone) {
  std::string line = "http://user@example.org/x and bob@example.com";
  LinkifyUrl(line);
  LinkifyMailAndNews(line);
  EXPECT_EQ(Visible(line), "<a href=\"http://user@example.org/x\" target=\"_blank\">"
                           "http://user@example.org/x</a> and "
                           "<a href=\"mailto:bob@example.com\">bob@example.com</a>");
}

TEST(QuoteLevel, EachChangeOfPrefixMovesToTheNextColour) {
  TQuoteState state;
  // state carries over between lines. The expected levels run 2, 2, 3, 1, so a repeated prefix
  // keeps its level. A '>' after ten characters and a '>' closing "<b>" are not quotes, while a
  // short name before '>' is one.
  const std::vector<std::pair<std::string, int>> lines = {
      {"> a", 2},      {"> b", 2},    {">> c", 3}, {"> d", 1}, {"plain", 0}, {"0123456789> far", 0},
      {"<b> bold", 0}, {"Ann> e", 2},
  };
  for (const auto& [line, level] : lines)
    EXPECT_EQ(QuoteLevel(line, state), level) << line;
}

TEST(ArticleToMarkedText, QuotesSignatureAndLinks) {
  TPalette palette;
  palette[TPaletteEntry::Quote1] = RgbColor(0x80, 0, 0x80);
  palette[TPaletteEntry::Quote2] = RgbColor(0, 0x80, 0x80);
  palette[TPaletteEntry::Quote3] = RgbColor(0x80, 0x80, 0);
  palette[TPaletteEntry::Footer] = RgbColor(0, 0, 0xFF);
  // The line endings are mixed, yet every line comes out ending in <br/>\r\n, and "<all>" is
  // escaped rather than taken as a tag.
  const std::string article = "Hi <all>,\r\n"
                              "> see http://example.com/a\r\n"
                              ">> deeper\n"
                              "-- \r\n"
                              "Ann ann@example.org\r\n"
                              "> back\r\n"
                              "after\r\n";
  const std::string html = TextToHtml(ArticleToMarkedText(article, palette), false);
  // "> see" gets Quote2 (#008080) and ">>" gets Quote3. "-- " and the next line get Footer, and ">
  // back" gets Quote1, which continues the cycle.
  EXPECT_EQ(html, "Hi &lt;all&gt;,<br/>\r\n"
                  "<font color=\"#008080\">&gt; see <a href=\"http://example.com/a\" "
                  "target=\"_blank\">http://example.com/a</a></font><br/>\r\n"
                  "<font color=\"#808000\">&gt;&gt; deeper</font><br/>\r\n"
                  "<font color=\"#0000ff\">-- </font><br/>\r\n"
                  "<font color=\"#0000ff\">Ann <a href=\"mailto:ann@example.org\">"
                  "ann@example.org</a></font><br/>\r\n"
                  "<font color=\"#800080\">&gt; back</font><br/>\r\n"
                  "after<br/>\r\n");
}

TEST(ArticleToMarkedText, PlaceholdersInTheArticleNeverBecomeTags) {
  // Raw placeholder characters typed in the article are dropped, so "script" survives only as
  // text.
  const std::string html = TextToHtml(ArticleToMarkedText("a\x01script\x02"
                                                          "b",
                                                          TPalette{}),
                                      false);
  EXPECT_EQ(html, "ascriptb<br/>\r\n");
}

} // namespace
} // namespace qs
