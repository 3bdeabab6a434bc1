// Tests of TQSReader: which tags each read operation accepts and what it makes of them,
// skipping every kind of value, and the errors for values of the wrong kind, for streams
// that end early and for hostile lengths and nesting.
#include "foundation/filer/qs_reader.h"

#include "tests/foundation/filer/filer_test_objects.h"
#include "tests/foundation/filer/hex_bytes.h"

#include <gtest/gtest.h>

#include <charconv>
#include <functional>
#include <string>

namespace qs {
namespace {

using test::Bytes;
using test::Hex;

const std::string kInvalid = std::string("error: ") + kInvalidPropertyValue;
const std::string kTruncated = std::string("error: ") + kStreamReadError;

// Outcome runs one read over a stream that holds exactly one value and describes the result
// ("error: <message>" for a read error). Every read, also a rejected one, must consume the
// whole value, so that the reader can go on with the next one.
std::string Outcome(const std::string& bytes, const std::function<std::string(TQSReader&)>& read,
                    bool legacyTexts = false) {
  TQSReader reader(bytes);
  reader.SetLegacyTexts(legacyTexts);
  std::string result;
  try {
    result = read(reader);
  } catch (const EReadError& e) {
    result = std::string("error: ") + e.what();
  }
  if (!reader.AtEnd()) {
    result += " (stopped at " + std::to_string(reader.Position()) + ")";
  }
  return result;
}

struct TAcceptCase {
  const char* bytes;
  std::string expected;
};

void ExpectOutcomes(const char* operation, const std::vector<TAcceptCase>& cases,
                    const std::function<std::string(TQSReader&)>& read, bool legacyTexts = false) {
  for (const auto& c : cases) {
    EXPECT_EQ(Outcome(Bytes(c.bytes), read, legacyTexts), c.expected)
        << operation << " of " << c.bytes;
  }
}

TEST(QSReaderTest, ReadIntegerAcceptsTheThreeWidthsSignExtended) {
  ExpectOutcomes("ReadInteger",
                 {{"02 FF", "-1"},
                  {"02 7F", "127"},
                  {"03 00 80", "-32768"},
                  {"03 80 00", "128"},
                  {"04 FF FF FF 7F", "2147483647"},
                  {"04 00 00 00 80", "-2147483648"},
                  {"13 01 00 00 00 00 00 00 00", kInvalid}, // Int64 is not an integer here
                  {"05 00 00 00 00 00 00 00 80 FF 3F", kInvalid},
                  {"06 01 37", kInvalid},
                  {"09", kInvalid}},
                 [](TQSReader& r) { return std::to_string(r.ReadInteger()); });
  ExpectOutcomes("ReadInt64",
                 {{"13 00 00 00 00 01 00 00 00", "4294967296"},
                  {"13 FF FF FF FF FF FF FF FF", "-1"},
                  {"03 FF FF", "-1"},
                  {"0F 00 00 80 3F", kInvalid}},
                 [](TQSReader& r) { return std::to_string(r.ReadInt64()); });
}

TEST(QSReaderTest, ReadBooleanIsTrueOnlyForTrue) {
  ExpectOutcomes("ReadBoolean",
                 {{"09", "1"},
                  {"08", "0"},
                  {"00", "0"},
                  {"02 01", "0"},
                  // An ident is consumed whole, not only its tag.
                  {"07 04 54 72 75 65", "0"}},
                 [](TQSReader& r) { return std::to_string(r.ReadBoolean()); });
}

TEST(QSReaderTest, ReadFloatAndReadDateAlsoTakeIntegers) {
  const auto number = [](double x) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, x).ptr;
    return std::string(text, end);
  };
  ExpectOutcomes("ReadFloat",
                 {{"05 00 38 EF 38 45 67 96 93 0E 40", "37782.4034"},
                  {"02 FD", "-3"},
                  {"04 00 00 01 00", "65536"},
                  {"13 00 00 00 00 00 01 00 00", "1099511627776"},
                  {"11 00 00 00 00 00 00 F0 3F", kInvalid}},
                 [&](TQSReader& r) { return number(r.ReadFloat()); });
  ExpectOutcomes("ReadDate",
                 {{"11 00 00 00 00 D0 72 E2 40", "37782.5"},
                  {"03 E8 03", "1000"},
                  {"05 00 00 00 00 00 00 00 80 FF 3F", kInvalid}},
                 [&](TQSReader& r) { return number(r.ReadDate()); });
}

TEST(QSReaderTest, ReadIdentGivesNamesForTheBareTags) {
  ExpectOutcomes("ReadIdent",
                 {{"07 04 4E 41 4D 45", "NAME"},
                  {"07 00", ""},
                  {"08", "False"},
                  {"09", "True"},
                  {"0D", "nil"},
                  {"00", "Null"},
                  // The tag's highest bit is ignored.
                  {"87 01 41", "A"},
                  {"89", "True"},
                  {"06 01 41", kInvalid},
                  {"14 01 00 00 00 41", kInvalid}},
                 [](TQSReader& r) { return r.ReadIdent(); });
}

TEST(QSReaderTest, ReadStringGivesEightBitText) {
  ExpectOutcomes("ReadString",
                 {{"06 02 61 E9", "a\xE9"},
                  {"0C 02 00 00 00 61 E9", "a\xE9"},
                  {"14 03 00 00 00 61 C3 A9", "a\xE9"},
                  {"12 02 00 00 00 61 00 E9 00", "a\xE9"},
                  {"12 01 00 00 00 AC 20", "\x80"},    // the euro sign
                  {"14 03 00 00 00 E4 B8 AD", "?"},    // outside the code page
                  {"12 02 00 00 00 3D D8 00 DE", "?"}, // a surrogate pair
                  {"07 01 41", kInvalid},
                  {"0A 01 00 00 00 41", kInvalid}},
                 [](TQSReader& r) { return r.ReadString(); });
}

TEST(QSReaderTest, ReadUtf8GivesUtf8Text) {
  ExpectOutcomes("ReadUtf8",
                 {{"06 02 C3 A9", "\xC3\xA9"},
                  {"0C 02 00 00 00 C3 A9", "\xC3\xA9"},
                  {"14 02 00 00 00 C3 A9", "\xC3\xA9"},
                  {"14 00 00 00 00", ""},
                  {"12 03 00 00 00 61 00 3D D8 00 DE", "a\xF0\x9F\x98\x80"},
                  {"12 01 00 00 00 00 D8", "\xEF\xBF\xBD"}, // a lone surrogate
                  {"07 01 41", kInvalid},
                  {"0A 01 00 00 00 41", kInvalid}},
                 [](TQSReader& r) { return r.ReadUtf8(); });
  // Databases of format 1.6 and older hold 8-bit texts; ReadUtf8 then reads as ReadString.
  ExpectOutcomes(
      "ReadUtf8 of legacy texts", {{"14 02 00 00 00 C3 A9", "\xE9"}, {"06 01 E9", "\xE9"}},
      [](TQSReader& r) { return r.ReadUtf8(); }, /*legacyTexts=*/true);
}

TEST(QSReaderTest, ReadGuidTakesOnlySixteenBytes) {
  const TGuid before = *TGuid::FromString("{11111111-2222-3333-4444-555555555555}");
  const auto readGuid = [&](TQSReader& r) {
    TGuid guid = before;
    r.ReadGuid(guid);
    return guid.ToString();
  };
  ExpectOutcomes("ReadGuid",
                 {{"0A 10 00 00 00 33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF",
                   "{00112233-4455-6677-8899-AABBCCDDEEFF}"},
                  // Any other length is consumed and leaves the GUID as it was.
                  {"0A 14 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
                   before.ToString()},
                  {"0A 00 00 00 00", before.ToString()},
                  {"0A 10 00 00 00 33 22", kTruncated + " (stopped at 5)"},
                  {"14 10 00 00 00 33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF", kInvalid}},
                 readGuid);
  ExpectOutcomes("ReadBytes",
                 {{"0A 03 00 00 00 00 01 FF", Bytes("00 01 FF")},
                  {"0A 00 00 00 00", ""},
                  {"0C 01 00 00 00 41", kInvalid}},
                 [](TQSReader& r) { return r.ReadBytes(); });
}

TEST(QSReaderTest, CheckValueSkipsTheWholeUnexpectedValue) {
  const std::string bytes = Bytes("14 03 00 00 00 41 42 43 | 01 00");
  TQSReader reader(bytes);
  try {
    reader.ReadListBegin();
    FAIL() << "a text is not a list";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), kInvalidPropertyValue);
  }
  EXPECT_EQ(reader.Position(), 8u);
  reader.ReadListBegin();
  EXPECT_TRUE(reader.EndOfList());
  reader.ReadListEnd();
  EXPECT_TRUE(reader.AtEnd());
}

TEST(QSReaderTest, PeekingDoesNotConsume) {
  const std::string bytes = Bytes("00");
  TQSReader reader(bytes);
  EXPECT_EQ(reader.NextValue(), TQSValueType::Null);
  EXPECT_TRUE(reader.EndOfList());
  EXPECT_EQ(reader.ReadValue(), TQSValueType::Null);
  EXPECT_TRUE(reader.AtEnd());
  try {
    reader.EndOfList();
    FAIL() << "the stream has ended";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), kStreamReadError);
  }
}

TEST(QSReaderTest, SkipValueConsumesOneValueOfEveryTag) {
  const struct {
    const char* what;
    const char* bytes;
  } cases[] = {
      {"Null", "00"},
      {"empty List", "01 00"},
      {"nested List", "01 02 05 01 07 01 41 00 09 00"},
      {"Int8", "02 FF"},
      {"Int16", "03 FF FF"},
      {"Int32", "04 FF FF FF FF"},
      {"Extended", "05 00 00 00 00 00 00 00 80 FF 3F"},
      {"String", "06 02 00 01"},
      {"Ident", "07 03 01 00 01"},
      {"False", "08"},
      {"True", "09"},
      {"Binary", "0A 02 00 00 00 00 01"},
      {"Set", "0B 01 41 02 42 43 00"},
      {"empty Set", "0B 00"},
      {"LongString", "0C 03 00 00 00 00 01 00"},
      {"Nil", "0D"},
      {"empty Collection", "0E 00"},
      {"Collection", "0E | 01 01 54 02 05 02 50 31 06 00 00 | 02 07 01 00 | 00"},
      {"Collection with nested values",
       "0E | 03 01 00 01 04 43 52 49 54 0E 01 01 58 01 00 00 00 00 "
       "| 01 01 4C 01 07 00 00 00 | 00"},
      {"Single", "0F 00 00 80 3F"},
      {"Currency", "10 00 00 00 00 00 00 00 00"},
      {"Date", "11 00 00 00 00 00 00 F0 3F"},
      {"WideString", "12 02 00 00 00 41 00 00 00"},
      {"Int64", "13 00 00 00 00 00 00 00 00"},
      {"Utf8String", "14 01 00 00 00 00"},
      {"unknown tag", "15"},
      {"unknown tag with the high bit", "FF"},
  };
  for (const auto& c : cases) {
    const std::string bytes = Bytes(c.bytes) + Bytes("2A"); // a marker after the value
    TQSReader reader(bytes);
    reader.SkipValue();
    EXPECT_EQ(reader.Position(), bytes.size() - 1) << c.what;
    // Cut short anywhere, the value raises a read error instead of reading past the end.
    for (size_t cut = 1; cut + 1 < bytes.size(); ++cut) {
      TQSReader truncated(std::string_view(bytes).substr(0, cut));
      EXPECT_THROW(truncated.SkipValue(), EReadError) << c.what << " cut at " << cut;
    }
  }
}

TEST(QSReaderTest, ReadObjectSkipsUnknownNamesAndUnreadValues) {
  // FLAGS 5; an unknown name with a nested list; TITLE with an extra value after it that the
  // reader does not consume; EXPANDED.
  const std::string bytes = Bytes("01 | 07 05 46 4C 41 47 53 02 05 "
                                  "| 07 03 4E 45 57 01 07 01 41 01 02 01 00 0E 00 00 "
                                  "| 07 05 54 49 54 4C 45 14 01 00 00 00 78 02 07 06 01 7A "
                                  "| 07 08 45 58 50 41 4E 44 45 44 09 | 00");
  TQSReader reader(bytes);
  test::TTestRecord record;
  record.Read(reader);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(record.Flags, 5);
  EXPECT_EQ(record.Title, "x");
  EXPECT_TRUE(record.Expanded);
}

TEST(QSReaderTest, ARecordRoundTrips) {
  const test::TTestRecord original = test::SampleRecord();
  TQSWriter writer;
  original.Write(writer);
  TQSReader reader(writer.Data());
  test::TTestRecord copy;
  copy.Read(reader);
  EXPECT_TRUE(reader.AtEnd());
  TQSWriter again;
  copy.Write(again);
  EXPECT_EQ(Hex(again.Data()), Hex(writer.Data()));
  EXPECT_EQ(copy.Title, original.Title);
  EXPECT_EQ(copy.Guid, original.Guid);
  EXPECT_EQ(copy.Created, original.Created);
  ASSERT_EQ(copy.Conditions.Count(), 1u);
  EXPECT_EQ(copy.Conditions.At(0).Crit.At(1).P3, 45000.5);
  ASSERT_EQ(copy.Children.size(), 2u);
  EXPECT_EQ(copy.Children[1]->Title, "Child two");
}

// ReadRecord reads a whole stream as a record and describes the outcome.
std::string ReadRecord(std::string_view bytes) {
  TQSReader reader(bytes);
  test::TTestRecord record;
  try {
    record.Read(reader);
    return "read";
  } catch (const EReadError& e) {
    return e.what();
  }
}

TEST(QSReaderTest, ARecordCutShortAnywhereRaisesAReadError) {
  TQSWriter writer;
  test::SampleRecord().Write(writer);
  const std::string& bytes = writer.Data();
  for (size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_EQ(ReadRecord(bytes.substr(0, size)), kStreamReadError) << "cut at " << size;
  }
  EXPECT_EQ(ReadRecord(bytes), "read");
}

TEST(QSReaderTest, HostileBytesAnywhereEndInAReadError) {
  TQSWriter writer;
  test::SampleRecord().Write(writer);
  const std::string& bytes = writer.Data();
  // Huge lengths and counts, a maximal short-string length, a tag that opens a list.
  for (const std::string& hostile :
       {Bytes("FF FF FF FF"), Bytes("FF FF FF 7F"), Bytes("00 00 00 80"), Bytes("FF"), Bytes("01"),
        Bytes("0E"), Bytes("12")}) {
    for (size_t at = 0; at + hostile.size() <= bytes.size(); ++at) {
      std::string damaged = bytes;
      damaged.replace(at, hostile.size(), hostile);
      const std::string outcome = ReadRecord(damaged);
      EXPECT_TRUE(outcome == "read" || outcome == kStreamReadError ||
                  outcome == kInvalidPropertyValue || outcome == kNestedTooDeeply)
          << outcome << " with " << Hex(hostile) << " at " << at;
    }
  }
}

TEST(QSReaderTest, DeepNestingEndsInAnErrorWithoutExhaustingTheStack) {
  const std::string opened(1'000'000, '\x01');
  TQSReader skipping(opened);
  EXPECT_THROW(skipping.SkipValue(), EReadError);

  const std::string closed = opened + std::string(1'000'000, '\x00');
  TQSReader skippingClosed(closed);
  skippingClosed.SkipValue();
  EXPECT_TRUE(skippingClosed.AtEnd());

  // Objects read through ReadObject nest only so deep: here children inside children.
  std::string nestedChildren;
  for (int i = 0; i < 100'000; ++i) {
    nestedChildren += Bytes("01 07 05 49 54 45 4D 53 01");
  }
  EXPECT_EQ(ReadRecord(nestedChildren), kNestedTooDeeply);
}

TEST(QSReaderTest, NestingWithinTheBoundIsRead) {
  TQSWriter writer;
  test::TTestRecord root;
  test::TTestRecord* parent = &root;
  // Each record reads its actions one level below itself, so the deepest record stands one
  // level above the bound.
  for (int level = 2; level < kMaxNestingDepth; ++level) {
    parent->Children.push_back(std::make_unique<test::TTestRecord>());
    parent = parent->Children.back().get();
  }
  parent->Title = "deepest";
  root.Write(writer);
  TQSReader reader(writer.Data());
  test::TTestRecord copy;
  copy.Read(reader);
  const test::TTestRecord* node = &copy;
  while (!node->Children.empty()) {
    node = node->Children.front().get();
  }
  EXPECT_EQ(node->Title, "deepest");
}

} // namespace
} // namespace qs
