// Tests of the UTF-8 and UTF-16 helpers, malformed input included.
#include "foundation/base/unicode.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(UnicodeTest, RoundTripsEveryPlane) {
  const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // A é € 😀
  const std::u16string wide = Utf8ToUtf16(text);
  EXPECT_EQ(wide, std::u16string(u"A\u00E9\u20AC\U0001F600"));
  EXPECT_EQ(Utf16ToUtf8(wide), text);
  EXPECT_EQ(Utf16Length(text), 5u);
  EXPECT_TRUE(IsValidUtf8(text));
}

TEST(UnicodeTest, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string input;
    std::u16string expected;
  };
  const Case cases[] = {
      {"a\x80z", u"a\uFFFDz"},                           // stray continuation byte
      {"\xC3", u"\uFFFD"},                               // truncated sequence
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
      {"\xEF\xBF\xBD", u"\uFFFD"},                       // a real U+FFFD is valid text
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf8ToUtf16(c.input), c.expected) << c.input;
  EXPECT_FALSE(IsValidUtf8("a\x80z"));
  EXPECT_TRUE(IsValidUtf8("\xEF\xBF\xBD"));
  // A lone surrogate in UTF-16 does not leak into UTF-8.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(UnicodeTest, TruncationNeverSplitsACharacter) {
  const std::string text = "ab\xC3\xA9\xF0\x9F\x98\x80z"; // a b é 😀 z = 6 units
  EXPECT_EQ(TruncateUtf16(text, 0), "");
  EXPECT_EQ(TruncateUtf16(text, 3), "ab\xC3\xA9");
  EXPECT_EQ(TruncateUtf16(text, 4), "ab\xC3\xA9"); // the pair does not fit in one unit
  EXPECT_EQ(TruncateUtf16(text, 5), "ab\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(TruncateUtf16(text, 100), text);
}

} // namespace
} // namespace qs
