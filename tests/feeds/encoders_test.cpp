// Tests of the charset encoders: the ".cp" table format, the global list and the shipped
// tables generated from glibc.
#include "feeds/encoders.h"

#include "foundation/base/program_paths.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(EncodersTest, CodePageFileWithNamesEscapesAndWrapping) {
  const TUnicodeNames names = ReadUnicodeNames(test::FixturePath("encoders/unicode.dat"));
  ASSERT_EQ(names.size(), 2u);
  const auto encoder = ParseCodePage(test::ReadFixture("encoders/names.cp"), names);
  EXPECT_EQ(encoder->Caption, "Test Cyrillic");
  EXPECT_EQ(encoder->Charset, "x-test-cyr");
  EXPECT_EQ(encoder->Bits, 8); // "eight" is not a number
  EXPECT_TRUE(encoder->Matches("X-Test-Cyr"));
  EXPECT_TRUE(encoder->Matches("testcyr"));
  EXPECT_FALSE(encoder->Matches("koi8-r"));
  // From 128: a name, two underscores, a hex value; FFFE and bad tokens do not advance.
  EXPECT_EQ(encoder->CodeTable[128], u'\u0410');
  EXPECT_EQ(encoder->CodeTable[129], u'_');
  EXPECT_EQ(encoder->CodeTable[130], u'_');
  EXPECT_EQ(encoder->CodeTable[131], u'\u0431');
  EXPECT_EQ(encoder->CodeTable[132], u'\u0432');
  EXPECT_EQ(encoder->CodeTable[133], 133); // untouched entries keep their byte value
  // The position wraps from 255 to 0.
  EXPECT_EQ(encoder->CodeTable[255], u'D');
  EXPECT_EQ(encoder->CodeTable[0], u'E');

  EXPECT_EQ(encoder->Decode("\x80\x83z"), "\xD0\x90\xD0\xB1z");
  // Encoding takes the first byte for a character ("_" is byte 0x5F, not 0x81) and "?"
  // for one the table lacks.
  EXPECT_EQ(encoder->Encode("\xD0\x90\xD0\xB1_\xE2\x82\xAC"), "\x80\x83_?");
}

TEST(EncodersTest, GlobalListFallsBackToTheNoneEncoder) {
  test::TempDir empty;
  LoadEncoders(empty.Path() / "missing");
  ASSERT_EQ(Encoders().size(), 2u);
  EXPECT_EQ(FindEncoder("koi8-r").DisplayName(), "System Locale (none)");
  EXPECT_EQ(FindEncoder("UTF-8").DisplayName(), "Universal (UTF-8)");
  EXPECT_EQ(DecodeText("caf\xE9", "None"), "caf\xC3\xA9");
  EXPECT_EQ(EncodeText("caf\xC3\xA9", "unknown"), "caf\xE9");
  EXPECT_EQ(DecodeText("ok\xFF", "utf-8"), "ok\xEF\xBF\xBD");
}

TEST(EncodersTest, ShippedTablesMatchKnownCharsets) {
  LoadEncoders(ProgramDataFolder() / "Codepages");
  ASSERT_GT(Encoders().size(), 20u);
  struct Case {
    const char* charset;
    std::string bytes;
    std::string utf8;
  };
  const Case cases[] = {
      {"koi8-r", "\xF0\xD2\xC9\xD7\xC5\xD4", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"ISO-8859-15", "\xA4", "\xE2\x82\xAC"},
      {"latin2", "\xB1", "\xC4\x85"},
      {"iso-8859-7", "\xE1", "\xCE\xB1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeText(c.bytes, c.charset), c.utf8) << c.charset;
    EXPECT_EQ(EncodeText(c.utf8, c.charset), c.bytes) << c.charset;
  }
  LoadEncoders(test::TempDir().Path() / "none");
}

} // namespace
} // namespace qs
