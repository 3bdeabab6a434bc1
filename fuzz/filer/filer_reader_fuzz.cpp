// fuzz/filer/filer_reader_fuzz.cpp: feeds arbitrary bytes to the value stream reader.
//
// Each input is decoded three ways: skipped value by value; read value by value with the
// typed read that suits each tag (objects, collections and texts included); and read as a
// collection whose re-written form must read back and re-write to the same bytes.
#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace qs;

// TFuzzItem has a published property of every kind, a nested collection included.
class TFuzzItem : public TQSCollectionItem {
public:
  void DefineProperties(TQSPropertyFiler& filer) override {
    filer.IntegerProperty("T", fInteger, 0);
    filer.IntegerProperty("N", fAlwaysWritten, std::nullopt);
    filer.TextProperty("P1", fText);
    filer.FloatProperty("P3", fFloat);
    filer.CollectionProperty("CRIT", fChildren);
    filer.BooleanProperty("CAND", fBoolean);
  }

private:
  int32_t fInteger = 0;
  int32_t fAlwaysWritten = 0;
  std::string fText;
  double fFloat = 0;
  TQSItemCollection<TFuzzItem> fChildren;
  bool fBoolean = false;
};

void SkipAll(std::string_view bytes) {
  TQSReader reader(bytes);
  while (!reader.AtEnd()) {
    reader.SkipValue();
  }
}

// ReadTyped reads the next value with the read operation that suits its tag.
void ReadTyped(TQSReader& reader, bool utf8Texts) {
  switch (reader.NextValue()) {
  case TQSValueType::List:
    reader.ReadObject([] {}, [&](const std::string&) { ReadTyped(reader, utf8Texts); });
    break;
  case TQSValueType::Collection: {
    reader.ReadValue();
    TQSItemCollection<TFuzzItem> items;
    reader.ReadCollection(items);
    break;
  }
  case TQSValueType::Int8:
  case TQSValueType::Int16:
  case TQSValueType::Int32:
    reader.ReadInteger();
    break;
  case TQSValueType::Int64:
    reader.ReadInt64();
    break;
  case TQSValueType::Extended:
    reader.ReadFloat();
    break;
  case TQSValueType::Date:
    reader.ReadDate();
    break;
  case TQSValueType::False:
  case TQSValueType::True:
    reader.ReadBoolean();
    break;
  case TQSValueType::Ident:
  case TQSValueType::Nil:
    reader.ReadIdent();
    break;
  case TQSValueType::String:
  case TQSValueType::LongString:
  case TQSValueType::WideString:
  case TQSValueType::Utf8String:
    utf8Texts ? (void)reader.ReadUtf8() : (void)reader.ReadString();
    break;
  case TQSValueType::Binary:
    if (utf8Texts) {
      TGuid guid;
      reader.ReadGuid(guid);
    } else {
      reader.ReadBytes();
    }
    break;
  default:
    reader.SkipValue();
    break;
  }
}

void ReadAll(std::string_view bytes, bool utf8Texts, bool legacyTexts) {
  TQSReader reader(bytes);
  reader.SetLegacyTexts(legacyTexts);
  while (!reader.AtEnd()) {
    ReadTyped(reader, utf8Texts);
  }
}

std::string RewriteCollection(std::string_view bytes) {
  TQSReader reader(bytes);
  reader.CheckValue(TQSValueType::Collection);
  TQSItemCollection<TFuzzItem> items;
  reader.ReadCollection(items);
  TQSWriter writer;
  writer.WriteCollection(items);
  return writer.Take();
}

template <class F> bool Try(F&& f) {
  try {
    f();
    return true;
  } catch (const EReadError&) {
    return false;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Try([&] { SkipAll(bytes); });
  Try([&] { ReadAll(bytes, true, false); });
  Try([&] { ReadAll(bytes, false, true); });

  std::string once;
  if (Try([&] { once = RewriteCollection(bytes); })) {
    // What was read once is written in its canonical form, which reads back to itself.
    std::string twice;
    if (!Try([&] { twice = RewriteCollection(once); }) || twice != once) {
      std::abort();
    }
  }
  return 0;
}
