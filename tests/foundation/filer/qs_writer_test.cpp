// Tests of TQSWriter: the exact bytes of every value kind, the smallest integer forms, the
// bare tags of the special idents and the named values that are left out at their defaults.
#include "foundation/filer/qs_writer.h"

#include "tests/foundation/filer/hex_bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qs {
namespace {

using test::Bytes;
using test::Hex;

struct TWriteCase {
  const char* what;
  std::function<void(TQSWriter&)> write;
  const char* bytes;
};

void ExpectWrites(const std::vector<TWriteCase>& cases) {
  for (const auto& c : cases) {
    TQSWriter writer;
    c.write(writer);
    EXPECT_EQ(Hex(writer.Data()), Hex(Bytes(c.bytes))) << c.what;
  }
}

TEST(QSWriterTest, IntegersTakeTheSmallestForm) {
  std::vector<TWriteCase> cases;
  const struct {
    int32_t value;
    const char* bytes;
  } integers[] = {
      {0, "02 00"},
      {127, "02 7F"},
      {-128, "02 80"},
      {128, "03 80 00"},
      {-129, "03 7F FF"},
      {32767, "03 FF 7F"},
      {-32768, "03 00 80"},
      {32768, "04 00 80 00 00"},
      {-32769, "04 FF 7F FF FF"},
      {INT32_MAX, "04 FF FF FF 7F"},
      {INT32_MIN, "04 00 00 00 80"},
  };
  for (const auto& i : integers) {
    cases.push_back({i.bytes, [v = i.value](TQSWriter& w) { w.WriteInteger(v); }, i.bytes});
  }
  ExpectWrites(cases);
}

TEST(QSWriterTest, ValuesOfEachKind) {
  ExpectWrites({
      {"list", [](TQSWriter& w) { w.WriteListBegin(), w.WriteListEnd(); }, "01 00"},
      {"raw tag", [](TQSWriter& w) { w.WriteValue(TQSValueType::Nil); }, "0D"},
      {"true", [](TQSWriter& w) { w.WriteBoolean(true); }, "09"},
      {"false", [](TQSWriter& w) { w.WriteBoolean(false); }, "08"},
      {"float", [](TQSWriter& w) { w.WriteFloat(1.0); }, "05 00 00 00 00 00 00 00 80 FF 3F"},
      {"date", [](TQSWriter& w) { w.WriteDate(37782.5); }, "11 00 00 00 00 D0 72 E2 40"},
      {"ident", [](TQSWriter& w) { w.WriteIdent("NAME"); }, "07 04 4E 41 4D 45"},
      {"bare short string", [](TQSWriter& w) { w.WriteStr("T"); }, "01 54"},
      {"utf8 text kept as given", [](TQSWriter& w) { w.WriteUtf8("\xC3\xA9"); },
       "14 02 00 00 00 C3 A9"},
      {"empty utf8 text", [](TQSWriter& w) { w.WriteUtf8(""); }, "14 00 00 00 00"},
      {"binary", [](TQSWriter& w) { w.WriteBinary(std::string("\x00\x01", 2)); },
       "0A 02 00 00 00 00 01"},
  });
}

TEST(QSWriterTest, SpecialIdentsAreBareTagsInAnyLetterCase) {
  ExpectWrites({
      {"True", [](TQSWriter& w) { w.WriteIdent("True"); }, "09"},
      {"true", [](TQSWriter& w) { w.WriteIdent("true"); }, "09"},
      {"TRUE", [](TQSWriter& w) { w.WriteIdent("TRUE"); }, "09"},
      {"false", [](TQSWriter& w) { w.WriteIdent("fAlSe"); }, "08"},
      {"null", [](TQSWriter& w) { w.WriteIdent("NULL"); }, "00"},
      {"nil", [](TQSWriter& w) { w.WriteIdent("Nil"); }, "0D"},
      {"prefix of a special ident", [](TQSWriter& w) { w.WriteIdent("Tru"); }, "07 03 54 72 75"},
      {"longer than a special ident", [](TQSWriter& w) { w.WriteIdent("nils"); },
       "07 04 6E 69 6C 73"},
  });
}

TEST(QSWriterTest, ShortStringsAreCutTo255Bytes) {
  const std::string name(300, 'A');
  TQSWriter ident;
  ident.WriteIdent(name);
  EXPECT_EQ(ident.Data(), "\x07\xFF" + std::string(255, 'A'));
  TQSWriter bare;
  bare.WriteStr(name);
  EXPECT_EQ(bare.Data(), "\xFF" + std::string(255, 'A'));
}

TEST(QSWriterTest, NamedValuesAreLeftOutAtTheirDefaults) {
  const TGuid guid = *TGuid::FromString("{00112233-4455-6677-8899-AABBCCDDEEFF}");
  ExpectWrites({
      {"bool false", [](TQSWriter& w) { w.WriteBoolProp("READ", false); }, ""},
      {"int 0", [](TQSWriter& w) { w.WriteIntProp("ID", 0); }, ""},
      {"float 0", [](TQSWriter& w) { w.WriteFloatProp("ADDDATE", 0.0); }, ""},
      {"float -0", [](TQSWriter& w) { w.WriteFloatProp("ADDDATE", -0.0); }, ""},
      {"date 0", [](TQSWriter& w) { w.WriteDateProp("LNADATE", 0.0); }, ""},
      {"empty text", [](TQSWriter& w) { w.WriteTextProp("TITLE", ""); }, ""},
      {"no bytes", [](TQSWriter& w) { w.WriteBytesProp("PASSWORD2", ""); }, ""},
      {"null guid", [](TQSWriter& w) { w.WriteGuidProp("GUID", TGuid{}); }, ""},

      {"bool true", [](TQSWriter& w) { w.WriteBoolProp("READ", true); }, "07 04 52 45 41 44 | 09"},
      {"int", [](TQSWriter& w) { w.WriteIntProp("ID", -1); }, "07 02 49 44 | 02 FF"},
      {"float", [](TQSWriter& w) { w.WriteFloatProp("X", 0.1); },
       "07 01 58 | 05 00 D0 CC CC CC CC CC CC FB 3F"},
      {"date", [](TQSWriter& w) { w.WriteDateProp("D", 1.5); },
       "07 01 44 | 11 00 00 00 00 00 00 F8 3F"},
      {"text", [](TQSWriter& w) { w.WriteTextProp("T", "ab"); }, "07 01 54 | 14 02 00 00 00 61 62"},
      {"bytes", [](TQSWriter& w) { w.WriteBytesProp("P", "\x7F"); },
       "07 01 50 | 0A 01 00 00 00 7F"},
      {"guid in the stored layout", [&](TQSWriter& w) { w.WriteGuidProp("GUID", guid); },
       "07 04 47 55 49 44 | 0A 10 00 00 00 | 33 22 11 00 55 44 77 66 "
       "88 99 AA BB CC DD EE FF"},
  });
}

} // namespace
} // namespace qs
