// Tests of the small helpers: palette colours, author fields, query terms, file masks,
// safe file names, tokens and Base64.
#include "foundation/text/author.h"
#include "foundation/text/file_mask.h"
#include "foundation/text/keywords.h"
#include "foundation/text/palette.h"
#include "foundation/text/text_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qs {
namespace {

// LINK, LINK_LIGHT and LINK_DARK read SelectionBar, SelectedText and HiddenSelection. The _LIGHT
// and _DARK forms of TITLEBACKGROUND are halfway mixes toward 255 and toward 0. Tags match
// case-sensitively, and unknown ones give "".
TEST(PaletteColor, NamedEntriesAndDerivedMixes) {
  TPalette p;
  p[TPaletteEntry::Background] = RgbColor(255, 255, 255);
  p[TPaletteEntry::Text] = RgbColor(0, 0, 0);
  p[TPaletteEntry::SelectionBar] = RgbColor(0x33, 0x66, 0x99);
  p[TPaletteEntry::SelectedText] = RgbColor(1, 2, 3);
  p[TPaletteEntry::HiddenSelection] = RgbColor(0xA0, 0xA0, 0xA4);
  p[TPaletteEntry::TitleBackground] = RgbColor(0x10, 0x20, 0x31);
  p[TPaletteEntry::Quote1] = RgbColor(0x80, 0, 0x80);
  p[TPaletteEntry::Footer] = RgbColor(0, 0, 0xFF);
  const std::pair<const char*, const char*> cases[] = {
      {"BACKGROUND", "#ffffff"},
      {"TEXT", "#000000"},
      {"LINK", "#336699"},
      {"LINK_LIGHT", "#010203"},
      {"LINK_DARK", "#a0a0a4"},
      {"TITLEBACKGROUND", "#102031"},
      {"TITLEBACKGROUND_LIGHT", "#889098"}, // (255+16)/2=135.5 -> 136, 143.5 -> 144, 152
      {"TITLEBACKGROUND_DARK", "#081018"},  // 8, 16, 24.5 -> 24 (ties to even)
      {"QUOTE1", "#800080"},
      {"FOOTER", "#0000ff"},
      {"quote1", ""},
      {"UNKNOWN", ""},
  };
  for (const auto& [tag, colour] : cases)
    EXPECT_EQ(PaletteColor(p, tag), colour) << tag;
}

// The name comes from the display part, else the parenthesised comment, else the address. An empty
// comment falls back to the address. A field with no address is returned whole for both, and a
// missing '>' still yields the address.
TEST(DisplayAuthor, NameAndAddressForms) {
  struct Case {
    const char* field;
    const char* name;
    const char* email;
  };
  const Case cases[] = {
      {"Ann Smith <ann@example.org>", "Ann Smith", "ann@example.org"},
      {"\"Smith, Ann\" <ann@example.org>", "Smith, Ann", "ann@example.org"},
      {"<ann@example.org>", "ann@example.org", "ann@example.org"},
      {"ann@example.org (Ann Smith)", "Ann Smith", "ann@example.org"},
      {" ann@example.org ()", "ann@example.org", "ann@example.org"},
      {"Ann Smith", "Ann Smith", "Ann Smith"},
      {"Ann <ann@example.org", "Ann", "ann@example.org"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayAuthor(c.field), c.name) << c.field;
    EXPECT_EQ(ExtractEmail(c.field), c.email) << c.field;
  }
}

// A leading '+' gives weight 1 and '-' gives -1. A hyphen inside a word splits it and excludes the
// next part, and a sign with no term is dropped. Doubled quotes stand for one literal quote, and
// an unclosed quote runs to the end.
TEST(SplitKeywords, SignsQuotesAndSeparators) {
  using K = std::vector<TKeyword>;
  const std::pair<const char*, K> cases[] = {
      {"+apple -\"red pie\" tart", K{{"apple", 1}, {"red pie", -1}, {"tart", 0}}},
      {"say \"\"hi\"\"", K{{"say", 0}, {"\"hi\"", 0}}},
      {"\"a \"\"b\"\" c\"", K{{"a \"b\" c", 0}}},
      {"well-known\tterm", K{{"well", 0}, {"known", -1}, {"term", 0}}},
      {"- +x", K{{"x", 1}}},
      {"  ", K{}},
      {"\"open quote", K{{"open quote", 0}}},
  };
  for (const auto& [query, terms] : cases)
    EXPECT_EQ(SplitKeywords(query), terms) << query;
}

// Masks are split at ';' with spaces trimmed and compared with one-to-one case folding, so Ä
// matches ä but ß never matches "SS". An empty list matches nothing.
TEST(MatchesMaskList, WildcardsSetsAndCaseFolding) {
  struct Case {
    const char* name;
    const char* masks;
    bool matches;
  };
  const Case cases[] = {
      {"song.MP3", "*.mp3", true},
      {"song.mp3", "*.ogg; *.mp3 ", true},
      {"song.mp4", "*.ogg;*.mp3", false},
      {"track01.ogg", "track??.ogg", true},
      {"track1.ogg", "track??.ogg", false},
      {"b.txt", "[a-c].txt", true},
      {"B.txt", "[a-c].txt", true},
      {"d.txt", "[!a-c].txt", true},
      {"a.txt", "[!a-c].txt", false},
      {"\u00C4RGER.PDF", "\u00E4rger.pdf", true},
      {"STRASSE.txt", "stra\u00DFe.txt", false}, // simple folding: one character each
      {"x.txt", "[a-c.txt;x.txt", true},         // the malformed mask alone fails
      {"a.txt", "[a-c.txt", false},
      {"anything", "", false},
      {"anything", "*", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesMaskList(c.name, c.masks), c.matches) << c.name << " " << c.masks;
}

// With 5000 letters and 16 stars, a matcher that retries every split of the name would take far
// too long before failing on the final 'b'.
TEST(MatchesMaskList, ManyStarsDoNotBacktrackForever) {
  const std::string name(5000, 'a');
  EXPECT_FALSE(MatchesMaskList(name, "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));
  EXPECT_TRUE(MatchesMaskList(name, "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*"));
}

TEST(SanitizeFileName, ReplacesWhatCannotStandInAFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"a<b>c:d\"e/f\\g|h*i?j", "a_b_c_d_e_f_g_h*i?j"},
      {"line\nbreak\ttab", "line_break_tab"},
      {"..", "__"},
      {".", "_"},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {"caf\u00E9.txt", "caf\u00E9.txt"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(SanitizeFileName(in), out) << in;
}

TEST(TextUtil, ControlCharactersAndCharacterReplacement) {
  // CR and LF are replaced one by one, so CRLF yields two spaces.
  EXPECT_EQ(ReplaceControlChars("a\r\nb\tc", U' '), "a  b c");
  // ReplaceChar works on code points, so the two-byte é is found, and a one-byte '/' can become
  // the three-byte U+2215.
  EXPECT_EQ(ReplaceChar("a\u00E9b\u00E9", U'\u00E9', U'e'), "aebe");
  EXPECT_EQ(ReplaceChar("x/y", U'/', U'\u2215'), "x\u2215y");
}

// NextToken skips leading separators, returns the next token and removes it from the text, and
// returns "" once nothing is left. SplitAtChar cuts at the first separator only. With no separator
// it returns the whole text and empties it.
TEST(TextUtil, NextTokenAndSplitAtChar) {
  std::string text = ",,one,,two";
  EXPECT_EQ(NextToken(text, ","), "one");
  EXPECT_EQ(NextToken(text, ","), "two");
  EXPECT_EQ(NextToken(text, ","), "");
  EXPECT_EQ(text, "");

  std::string pair = "key=value=more";
  EXPECT_EQ(SplitAtChar(pair, '='), "key");
  EXPECT_EQ(pair, "value=more");
  std::string single = "alone";
  EXPECT_EQ(SplitAtChar(single, '='), "alone");
  EXPECT_EQ(single, "");
}

// Line breaks and spaces are skipped, and decoding goes on after padding, so "TWE=TWFu" gives "Ma"
// then "Man". A lone character that cannot make a byte yields nothing.
TEST(Base64Decode, StandardAlphabetPaddingAndLineBreaks) {
  const std::pair<const char*, std::string> cases[] = {
      {"", ""},
      {"TWFu", "Man"},
      {"TWE=", "Ma"},
      {"TQ==", "M"},
      {"SGVs\r\nbG8s IHdv\ncmxk", "Hello, world"},
      {"AP8A/w==", std::string("\x00\xFF\x00\xFF", 4)},
      {"TWE=TWFu", "MaMan"},
      {"T", ""},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(Base64Decode(in), out) << in;
}

} // namespace
} // namespace qs
