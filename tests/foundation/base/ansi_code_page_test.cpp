// Tests of the fixed Windows-1252 code page.
#include "foundation/base/ansi_code_page.h"

#include "foundation/base/unicode.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(AnsiCodePageTest, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b)
    all += static_cast<char>(b);
  const std::string utf8 = AnsiToUtf8(all);
  EXPECT_EQ(Utf16Length(utf8), 256u);
  EXPECT_EQ(Utf8ToAnsi(utf8), all);
}

TEST(AnsiCodePageTest, KnownMappings) {
  EXPECT_EQ(AnsiToUnicode(0x80), U'\u20AC');
  EXPECT_EQ(AnsiToUnicode(0x9F), U'\u0178');
  EXPECT_EQ(AnsiToUnicode(0xE9), U'\u00E9');
  for (unsigned char undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
    EXPECT_EQ(AnsiToUnicode(undefined), static_cast<char32_t>(undefined));
  // Characters outside the code page become '?'.
  EXPECT_EQ(Utf8ToAnsi("\xE2\x82\xAC \xE4\xB8\xAD"), "\x80 ?");
}

} // namespace
} // namespace qs
