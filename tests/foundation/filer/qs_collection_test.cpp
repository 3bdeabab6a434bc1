// Tests of collections stored by their published properties: the bytes of each property
// kind, the shortest string form of texts, and reading items back (order values, unknown and
// differently cased names, nested collections, the nesting bound).
#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"

#include "tests/foundation/filer/filer_test_objects.h"
#include "tests/foundation/filer/hex_bytes.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

using test::Bytes;
using test::Hex;
using test::TTestCondition;

// The output starts with the collection marker 0E, then the items, then a closing 00, as the
// expected bytes below show.
std::string WriteConditions(const TQSItemCollection<TTestCondition>& conditions) {
  TQSWriter writer;
  writer.WriteCollection(conditions);
  return writer.Data();
}

// CheckValue takes the 0E marker that WriteConditions puts first, and AtEnd confirms that the
// collection used every byte.
TQSItemCollection<TTestCondition> ReadConditions(const std::string& bytes) {
  TQSReader reader(bytes);
  reader.CheckValue(TQSValueType::Collection);
  TQSItemCollection<TTestCondition> conditions;
  reader.ReadCollection(conditions);
  EXPECT_TRUE(reader.AtEnd());
  return conditions;
}

TEST(QSCollectionTest, PropertiesAreWrittenInOrderAndOnlyWhenNotAtTheirDefaults) {
  TQSItemCollection<TTestCondition> conditions;
  EXPECT_EQ(Hex(WriteConditions(conditions)), "0E 00");

  // Each item is 01, then for each property a name length, the name, and a type byte with its
  // value, then 00; this one gives 01 01 57 02 00 for W = 0, then an empty CRIT (0E 00), then CAND
  // false (08).
  conditions.Append(); // all defaults: W (no default), CRIT and CAND are still written
  TTestCondition& full = conditions.Append();
  full.T = 0x10000;
  full.P1 = "abc";
  full.P2 = 300;
  full.P3 = 1.0;
  full.W = 5;
  full.Crit.Append().CAnd = true;
  full.CAnd = true;
  // Integers take the smallest width: 5 is 02 05, 300 is 03 2C 01 and 0x10000 is 04 00 00 01 00;
  // P3 = 1.0 is 05 followed by ten extended-float bytes, and CAND true is 09.
  EXPECT_EQ(Hex(WriteConditions(conditions)),
            Hex(Bytes("0E "
                      "| 01 01 57 02 00 | 04 43 52 49 54 0E 00 | 04 43 41 4E 44 08 | 00 "
                      "| 01 01 54 04 00 00 01 00 | 02 50 31 06 03 61 62 63 | 02 50 32 03 2C 01 "
                      "| 02 50 33 05 00 00 00 00 00 00 00 80 FF 3F | 01 57 02 05 "
                      "| 04 43 52 49 54 0E 01 01 57 02 00 04 43 52 49 54 0E 00 "
                      "04 43 41 4E 44 09 00 00 "
                      "| 04 43 41 4E 44 09 | 00 "
                      "| 00")));
}

// A text property holds 8-bit text; it is stored in whichever string form is shortest, and
// every form reads back to the same bytes.
TEST(QSCollectionTest, TextPropertiesTakeTheShortestStringForm) {
  const std::string ascii255(255, 'a');
  const std::string ascii256(256, 'a');
  const std::string accented300 = std::string(299, 'a') + "\xE9";
  // length4 writes a count as four little-endian bytes; the upper two are always zero, which holds
  // for the counts used here.
  const auto length4 = [](size_t n) {
    return Hex(std::string{char(n & 0xFF), char(n >> 8), 0, 0});
  };
  // Form 06 has a one-byte length, so 256 bytes need 0C with four. Text with a byte above 0x7F
  // uses 14 (UTF-8 bytes) or 12 (two bytes per letter): café takes 5 bytes in 14 against 8 in 12,
  // while the lone byte E9 takes 2 either way and the expected form is 12.
  const struct {
    const char* what;
    std::string text;
    std::string bytes; // the stored value after the name
  } cases[] = {
      {"ASCII", "abc", "06 03 61 62 63"},
      {"255 ASCII bytes", ascii255, "06 FF " + Hex(ascii255)},
      {"256 ASCII bytes", ascii256, "0C " + length4(256) + " " + Hex(ascii256)},
      {"one accented letter among ASCII", "caf\xE9", "14 05 00 00 00 63 61 66 C3 A9"},
      {"300 letters with one accented", accented300,
       "14 " + length4(301) + " " + Hex(std::string(299, 'a')) + " C3 A9"},
      {"only a two-byte letter", "\xE9", "12 01 00 00 00 E9 00"},
      {"the euro sign", "\x80", "12 01 00 00 00 AC 20"},
      {"UTF-8 bytes read as 8-bit text", "\xC3\xA9", "12 02 00 00 00 C3 00 A9 00"},
      {"an undefined byte of the code page", "\x81", "12 01 00 00 00 81 00"},
  };
  for (const auto& c : cases) {
    TQSItemCollection<TTestCondition> conditions;
    conditions.Append().P1 = c.text;
    const std::string bytes = WriteConditions(conditions);
    // Every item here ends with the same tail: W = 0, an empty CRIT, CAND false, the item's 00,
    // then the collection's 00.
    EXPECT_EQ(Hex(bytes), Hex(Bytes("0E 01 02 50 31 " + c.bytes +
                                    " 01 57 02 00 04 43 52 49 54 0E 00 04 43 41 4E 44 08 00 00")))
        << c.what;
    // Whatever form was written, reading gives back the original 8-bit bytes, so the euro sign
    // returns as the single byte 80.
    EXPECT_EQ(ReadConditions(bytes).At(0).P1, c.text) << c.what;
  }
}

TEST(QSCollectionTest, ItemsAreReadWithOrderValuesUnknownPropertiesAndAnyNameCase) {
  // The first item follows the order value 02 07 and uses the names t, p1 and cand, with CAND
  // given as the ident TRUE. The second follows order value 04 01 00 00 00, and its unknown X (a
  // list) and Font.Size = 10 are passed over before P2 = 1000000.
  const auto conditions = ReadConditions(
      Bytes("0E "
            // An order value before the item; names in other letter cases.
            "| 02 07 01 01 74 04 00 00 01 00 | 02 70 31 14 01 00 00 00 78 | 04 63 61 6E 64 07 04 "
            "54 52 55 "
            "45 00 "
            // Unknown properties (one a dotted path) with values of every shape, then P2.
            "| 04 01 00 00 00 01 01 58 01 02 01 0E 00 00 | 09 46 6F 6E 74 2E 53 69 7A 65 02 0A "
            "| 02 50 32 04 40 42 0F 00 | 04 43 41 4E 44 08 00 "
            "| 00"));
  ASSERT_EQ(conditions.Count(), 2u);
  EXPECT_EQ(conditions.At(0).T, 0x10000);
  EXPECT_EQ(conditions.At(0).P1, "x");
  EXPECT_TRUE(conditions.At(0).CAnd); // the ident TRUE
  EXPECT_EQ(conditions.At(1).P2, 1000000);
  EXPECT_FALSE(conditions.At(1).CAnd);
}

TEST(QSCollectionTest, AStoredCollectionReplacesItemsAndAnEmptyOneKeepsThem) {
  TQSItemCollection<TTestCondition> conditions;
  conditions.Append().T = 1;
  conditions.Append().T = 2;
  {
    // Without the 0E marker, ReadCollection starts at the items: the one stored item, with T = 7,
    // replaces the two appended ones.
    const std::string bytes = Bytes("01 01 54 02 07 00 00");
    TQSReader reader(bytes);
    reader.ReadCollection(conditions);
    ASSERT_EQ(conditions.Count(), 1u);
    EXPECT_EQ(conditions.At(0).T, 7);
  }
  {
    // A lone 00 is a collection with no items, and it leaves the existing item in place.
    const std::string bytes = Bytes("00");
    TQSReader reader(bytes);
    reader.ReadCollection(conditions);
    EXPECT_EQ(conditions.Count(), 1u);
  }
}

TEST(QSCollectionTest, AValueOfTheWrongKindIsRejected) {
  const struct {
    const char* what;
    const char* bytes;
  } cases[] = {
      {"integer property holding text", "0E 01 01 54 06 01 41 00 00"},
      {"text property holding an integer", "0E 01 02 50 31 02 01 00 00"},
      {"collection property holding a list", "0E 01 04 43 52 49 54 01 00 00 00"},
      {"item not opened by a list", "0E 09 00 00"},
  };
  for (const auto& c : cases) {
    const std::string bytes = Bytes(c.bytes);
    TQSReader reader(bytes);
    // ReadValue takes the 0E marker; each case then breaks the item body (in the last one, 09
    // stands where an item must open with 01), and ReadCollection must throw EReadError with
    // kInvalidPropertyValue.
    reader.ReadValue();
    TQSItemCollection<TTestCondition> conditions;
    try {
      reader.ReadCollection(conditions);
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const EReadError& e) {
      EXPECT_STREQ(e.what(), kInvalidPropertyValue) << c.what;
    }
  }
}

TEST(QSCollectionTest, NestedCollectionsRoundTripAndAreBounded) {
  // nested builds a chain of depth items, each one's Crit holding the next, so the writer emits
  // depth + 1 collections.
  const auto nested = [](int depth) {
    TQSItemCollection<TTestCondition> top;
    TQSItemCollection<TTestCondition>* level = &top;
    for (int i = 0; i < depth; ++i) {
      TTestCondition& item = level->Append();
      item.T = i;
      level = &item.Crit;
    }
    return WriteConditions(top);
  };
  // The innermost item's own (empty) collection is one level below it.
  const std::string allowed = nested(kMaxNestingDepth - 1);
  // Writing again what was read gives the same bytes, so no property was lost or reordered.
  auto conditions = ReadConditions(allowed);
  EXPECT_EQ(Hex(WriteConditions(conditions)), Hex(allowed));

  // One more level puts the innermost empty collection past kMaxNestingDepth, so ReadCollection
  // throws kNestedTooDeeply.
  const std::string tooDeep = nested(kMaxNestingDepth);
  TQSReader reader(tooDeep);
  reader.ReadValue();
  try {
    reader.ReadCollection(conditions);
    FAIL() << "nesting beyond the bound was read";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), kNestedTooDeeply);
  }
}

} // namespace
} // namespace qs
