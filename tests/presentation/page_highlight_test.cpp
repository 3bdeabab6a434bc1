// Marking search terms in a shown page: only text outside tags, letters kept as they stand,
// whole words bounded by white space and punctuation; and page files read back and written
// again in the encoding their kind was written in (a UTF-16 page stays UTF-16, a stored
// Windows-1252 page keeps its bytes), never damaged.
#include "presentation/page_highlight.h"

#include "foundation/text/text_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

constexpr char kOpen[] = "<span style=\"background: yellow;\">";

std::string Marked(const std::string& text) {
  return kOpen + text + "</span>";
}

struct THighlightCase {
  const char* Name;
  std::string Html;
  std::vector<TKeyword> Terms;
  int Flags;
  std::string Expected;
};

TEST(PageHighlightTest, MarksTermsOutsideTags) {
  const std::vector<THighlightCase> cases = {
      {"any case, letters kept",
       "Apple and APPLE pie",
       {{"apple", 0}},
       0,
       Marked("Apple") + " and " + Marked("APPLE") + " pie"},
      {"match case", "Apple and apple", {{"apple", 0}}, kMatchCase, "Apple and " + Marked("apple")},
      {"not inside tags",
       "<a title=\"apple\" href=\"/apple\">an apple</a>",
       {{"apple", 1}},
       0,
       "<a title=\"apple\" href=\"/apple\">an " + Marked("apple") + "</a>"},
      {"excluded terms stay",
       "apple pie",
       {{"pie", -1}, {"apple", 0}},
       0,
       Marked("apple") + " pie"},
      {"non-ASCII letters without case",
       "Über Café",
       {{"café", 0}, {"über", 0}},
       0,
       Marked("Über") + " " + Marked("Café")},
      {"whole words: inside a word",
       "start art",
       {{"art", 0}},
       kWholeWords,
       "start " + Marked("art")},
      {"whole words: punctuation",
       "(art) art.",
       {{"art", 0}},
       kWholeWords,
       "(" + Marked("art") + ") " + Marked("art") + "."},
      {"whole words: entity after",
       "art&nbsp;x art&eacute;",
       {{"art", 0}},
       kWholeWords,
       Marked("art") + "&nbsp;x art&eacute;"},
      {"whole words: after a tag",
       "<b>apple</b> apple",
       {{"apple", 0}},
       kWholeWords,
       "<b>apple</b> " + Marked("apple")},
      {"two terms",
       "red apple",
       {{"red", 0}, {"apple", 0}},
       0,
       Marked("red") + " " + Marked("apple")},
  };
  for (const THighlightCase& c : cases) {
    EXPECT_EQ(HighlightTerms(c.Html, c.Terms, c.Flags), c.Expected) << c.Name;
  }
}

// Utf16 is the UTF-16 little-endian bytes of an ASCII or Latin-1 text given as UTF-8 code
// units (enough for these fixtures), with a byte order mark.
std::string Utf16(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

TEST(PageHighlightTest, ReadsPageFilesBackInTheirEncoding) {
  test::TempDir temp;
  const std::vector<TKeyword> terms = {{"café", 0}};
  const std::string mark = kOpen;
  struct TFileCase {
    const char* Name;
    TContentKind Kind;
    std::string Written;
    std::string Expected;
  };
  const std::u16string mark16(mark.begin(), mark.end());
  const std::vector<TFileCase> cases = {
      {"ready HTML as UTF-16", TContentKind::Html, Utf16(u"<p>Caf\u00e9 cr\u00e8me</p>"),
       Utf16(u"<p>" + mark16 + u"Caf\u00e9</span> cr\u00e8me</p>")},
      {"stored page in Windows-1252", TContentKind::StoredPage, "<p>Caf\xE9 \x80 5</p>",
       "<p>" + mark + "Caf\xE9</span> \x80 5</p>"},
      {"stored page with a UTF-8 mark", TContentKind::StoredPage, "\xEF\xBB\xBF<p>Café</p>",
       "\xEF\xBB\xBF<p>" + Marked("Café") + "</p>"},
      {"stored page as UTF-16", TContentKind::StoredPage, Utf16(u"Caf\u00e9"),
       Utf16(mark16 + u"Caf\u00e9</span>")},
      {"transformed page", TContentKind::Document, "<p>Café</p>", "<p>" + Marked("Café") + "</p>"},
      // Left as they are: ready HTML that is not UTF-16, big-endian stored pages.
      {"ready HTML without its mark", TContentKind::Html, "<p>Café</p>", "<p>Café</p>"},
      {"big-endian page", TContentKind::StoredPage, std::string("\xFE\xFF\0C", 4),
       std::string("\xFE\xFF\0C", 4)},
  };
  for (const TFileCase& c : cases) {
    const std::filesystem::path file = temp.Write("page.html", c.Written);
    HighlightPageFile(file, c.Kind, terms, 0);
    EXPECT_EQ(ReadFileText(file), c.Expected) << c.Name;
  }
}

} // namespace
} // namespace qs
