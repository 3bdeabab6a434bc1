// Tests of the settings file form: quoting that round-trips any text, and tolerant parsing.
#include "settings/ini_file.h"

#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

// Texts that a plain "key=value" line could not carry, or could carry only by accident.
const std::string kAwkwardTexts[] = {
    "",
    "plain",
    "a=b=c",
    ";looks like a comment",
    "#also a comment",
    "[looks like a section]",
    "  leading blanks",
    "trailing blanks\t ",
    "\"quoted\"",
    "\"unbalanced",
    "line one\nline two",
    "crlf\r\nend",
    "C:\\My Podcasts\\",
    "\\n is not a newline",
    "Grüße, 日本語, 🎉",
    "\xEF\xBF\xBD genuine replacement character",
    std::string("nul\0byte", 8),
    "\x01\x7F controls",
    "bad \xFF\xFE utf-8 \xC3",
};

TEST(IniFileTest, AnyTextRoundTripsAsValueKeyAndSectionName) {
  for (const std::string& text : kAwkwardTexts) {
    TIniFile file;
    file.Set("Values", "Key", text);
    file.Set("Keys", text, "value");
    file.Set(text, "InSection", "value");
    const std::string written = file.Serialize();

    const TIniFile back = TIniFile::Parse(written);
    EXPECT_TRUE(back.Problems().empty()) << written;
    const std::string* value = back.Find("Values", "Key");
    ASSERT_NE(value, nullptr) << written;
    EXPECT_EQ(*value, text);
    ASSERT_EQ(back.KeyNames("Keys").size(), 1u) << written;
    EXPECT_EQ(back.KeyNames("Keys")[0], text);
    const std::string* inSection = back.Find(text, "InSection");
    ASSERT_NE(inSection, nullptr) << written;
    EXPECT_EQ(*inSection, "value");
    EXPECT_EQ(back.Serialize(), written);
  }
}

TEST(IniFileTest, WritesPlainLinesWhereTheyAreSafe) {
  struct Case {
    std::string value;
    std::string line;
  };
  const Case cases[] = {
      {"640", "K=640"},
      {"C:\\Temp", "K=C:\\Temp"},
      {"a=b;[c]", "K=a=b;[c]"},
      {"", "K="},
      {" x", "K=\" x\""},
      {"a\nb", "K=\"a\\nb\""},
      {"\"q\"", "K=\"\\\"q\\\"\""},
      {"\xFF", "K=\"\\xFF\""},
  };
  for (const Case& c : cases) {
    TIniFile file;
    file.Set("MainForm\\Dimensions", "K", c.value);
    EXPECT_EQ(file.Serialize(), "[MainForm\\Dimensions]\n" + c.line + "\n") << c.line;
  }
}

TEST(IniFileTest, HandEditedFileKeepsWhatItCanAndReportsTheRest) {
  const TIniFile file = TIniFile::Parse(test::ReadFixture("settings/hand_edited.ini"));

  const std::vector<std::string> expected = {
      "line 2: no \"=\" in a value line",
      "line 8: repeated key \"MarkAsReadDelay\"",
      "line 9: no \"=\" in a value line",
      "line 11: malformed section name",
      "line 12: value under a malformed section name",
  };
  EXPECT_EQ(file.Problems(), expected);

  // Blanks around keys and values are dropped, the first of two equal keys wins, a line in the
  // Windows code page is converted, a quoted value keeps its blanks.
  EXPECT_EQ(*file.Find("General", "MarkAsReadDelay"), "12");
  EXPECT_EQ(*file.Find("General", "ConnectionsNumber"), "abc");
  EXPECT_EQ(*file.Find("User", "Name"), "Ren\xC3\xA9"
                                        "e");
  EXPECT_EQ(*file.Find("User", "Organization"), "  spaced  ");
  EXPECT_EQ(file.Find("Appearance", "HideBlogs"), nullptr);
  EXPECT_EQ(*file.Find("Balloon", "Enabled"), "false");
  EXPECT_EQ(file.SectionNames(),
            (std::vector<std::string>{"General", "User", "colors", "Ticker", "Balloon"}));
}

TEST(IniFileTest, NamesCompareWithoutCaseAndKeepTheirSpelling) {
  TIniFile file = TIniFile::Parse("[colors]\npalette=00\n");
  ASSERT_NE(file.Find("Colors", "Palette"), nullptr);
  file.Set("COLORS", "PALETTE", "01");
  file.Set("Colors", "UseWinColors", "1");
  EXPECT_EQ(file.Serialize(), "[colors]\npalette=01\nUseWinColors=1\n");
}

TEST(IniFileTest, RepeatedSectionsAreMerged) {
  const TIniFile file = TIniFile::Parse("[A]\nx=1\n[B]\ny=2\n[a]\nz=3\nx=4\n");
  EXPECT_EQ(file.KeyNames("A"), (std::vector<std::string>{"x", "z"}));
  EXPECT_EQ(*file.Find("A", "x"), "1");
  EXPECT_EQ(file.Problems(), std::vector<std::string>{"line 7: repeated key \"x\""});
}

TEST(IniFileTest, DeletesKeysAndSections) {
  TIniFile file = TIniFile::Parse("[A]\nx=1\ny=2\n[B]\nz=3\n");
  EXPECT_TRUE(file.DeleteKey("a", "X"));
  EXPECT_FALSE(file.DeleteKey("A", "x"));
  EXPECT_TRUE(file.DeleteSection("b"));
  EXPECT_FALSE(file.SectionExists("B"));
  EXPECT_EQ(file.Serialize(), "[A]\ny=2\n");
}

} // namespace
} // namespace qs
