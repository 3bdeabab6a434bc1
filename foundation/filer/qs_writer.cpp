// foundation/filer/qs_writer.cpp: writing values, named values and collections of items.
#include "foundation/filer/qs_writer.h"

#include "foundation/base/ansi_code_page.h"
#include "foundation/base/unicode.h"
#include "foundation/filer/extended_float.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace qs {
namespace {

// Only the ASCII letters A to Z are folded; every other byte must match exactly. The four-iterator
// std::equal also requires equal lengths, so "NIL" matches "nil" but "nil " does not.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    };
    return lower(x) == lower(y);
  });
}

// The value's bytes are copied as they lie in memory. The static_assert stops the build on a
// big-endian host instead of writing bytes in the wrong order. For example, int16_t 0x0102 gives
// {0x02, 0x01}.
template <class T> std::array<uint8_t, sizeof(T)> LittleEndian(T value) {
  static_assert(std::endian::native == std::endian::little, "the stream is little-endian");
  return std::bit_cast<std::array<uint8_t, sizeof(T)>>(value);
}

} // namespace

// TQSPropertyWriter writes the published properties of one collection item.
class TQSPropertyWriter final : public TQSPropertyFiler {
public:
  explicit TQSPropertyWriter(TQSWriter& writer) : fWriter(writer) {}

  // A std::optional with no value never compares equal to value, so a property without a default
  // is always written. Inside an item, the name is a bare short string with no Ident tag.
  void IntegerProperty(std::string_view name, int32_t& value,
                       std::optional<int32_t> defaultValue) override {
    if (defaultValue == value) {
      return;
    }
    fWriter.WriteStr(name);
    fWriter.WriteInteger(value);
  }
  // Booleans have no default here, so false is written too.
  void BooleanProperty(std::string_view name, bool& value) override {
    fWriter.WriteStr(name);
    fWriter.WriteBoolean(value);
  }
  void FloatProperty(std::string_view name, double& value) override {
    // -0.0 also compares equal to 0 and is left out.
    if (value == 0) {
      return;
    }
    fWriter.WriteStr(name);
    fWriter.WriteFloat(value);
  }
  void TextProperty(std::string_view name, std::string& value) override {
    if (value.empty()) {
      return;
    }
    fWriter.WriteStr(name);
    fWriter.WriteAnsiText(value);
  }
  void CollectionProperty(std::string_view name, TQSCollection& value) override {
    fWriter.WriteStr(name);
    fWriter.WriteCollection(value);
  }

private:
  TQSWriter& fWriter;
};

void TQSWriter::WriteRaw(const void* bytes, size_t size) {
  fData.append(static_cast<const char*>(bytes), size);
}

void TQSWriter::WriteLength(size_t length) {
  // A Binary or text longer than 4294967295 bytes cannot be described by the 4-byte length and
  // throws.
  if (length > std::numeric_limits<uint32_t>::max()) {
    throw Exception("Value too large to be stored");
  }
  WriteRaw(LittleEndian(static_cast<uint32_t>(length)).data(), 4);
}

void TQSWriter::WriteValue(TQSValueType tag) {
  fData.push_back(static_cast<char>(tag));
}

// The value is written in the smallest tag that holds it. For example, 100 gives Int8 (1 byte),
// 200 gives Int16 C8 00, -129 gives Int16, and 40000 gives Int32.
void TQSWriter::WriteInteger(int32_t v) {
  if (v >= -128 && v <= 127) {
    WriteValue(TQSValueType::Int8);
    WriteRaw(LittleEndian(static_cast<int8_t>(v)).data(), 1);
  } else if (v >= -32768 && v <= 32767) {
    WriteValue(TQSValueType::Int16);
    WriteRaw(LittleEndian(static_cast<int16_t>(v)).data(), 2);
  } else {
    WriteValue(TQSValueType::Int32);
    WriteRaw(LittleEndian(v).data(), 4);
  }
}

void TQSWriter::WriteBoolean(bool b) {
  WriteValue(b ? TQSValueType::True : TQSValueType::False);
}

void TQSWriter::WriteFloat(double x) {
  WriteValue(TQSValueType::Extended);
  WriteRaw(DoubleToExtended(x).data(), 10);
}

void TQSWriter::WriteDate(double x) {
  WriteValue(TQSValueType::Date);
  // A Date is the double's own 8 bytes, unlike WriteFloat's 10-byte Extended.
  WriteRaw(LittleEndian(x).data(), 8);
}

void TQSWriter::WriteIdent(std::string_view name) {
  static constexpr std::pair<std::string_view, TQSValueType> kBareIdents[] = {
      {"False", TQSValueType::False},
      {"True", TQSValueType::True},
      {"Null", TQSValueType::Null},
      {"nil", TQSValueType::Nil},
  };
  // Matching ignores letter case, so "TRUE" becomes the bare True tag. These four names therefore
  // never appear as Ident text.
  for (const auto& [text, tag] : kBareIdents) {
    if (EqualsIgnoringCase(name, text)) {
      WriteValue(tag);
      return;
    }
  }
  WriteValue(TQSValueType::Ident);
  WriteStr(name);
}

void TQSWriter::WriteStr(std::string_view s) {
  // A longer name is cut to 255 bytes, so a 300-byte name is written with length byte 255 and its
  // first 255 bytes.
  s = s.substr(0, kMaxShortString);
  fData.push_back(static_cast<char>(s.size()));
  fData.append(s);
}

void TQSWriter::WriteUtf8(std::string_view s) {
  WriteValue(TQSValueType::Utf8String);
  WriteLength(s.size());
  fData.append(s);
}

void TQSWriter::WriteBinary(std::string_view bytes) {
  WriteValue(TQSValueType::Binary);
  WriteLength(bytes.size());
  fData.append(bytes);
}

void TQSWriter::WriteAnsiText(std::string_view ansi) {
  // Every byte of the code page is one UTF-16 unit, so ansi.size() counts the units.
  const std::string utf8 = AnsiToUtf8(ansi);
  // WideString would take 2 bytes per unit. For example, a 4-byte text whose last byte becomes 2
  // UTF-8 bytes has 5 < 8 and is written as Utf8String, while a tie (2n) falls through to
  // WideString. An empty text fails 0 < 0 and is written as an empty WideString.
  if (utf8.size() < 2 * ansi.size()) {
    if (utf8.size() == ansi.size()) { // plain ASCII: the text is its own UTF-8 form
      // At most 255 bytes fit a String's 1-byte length. Longer text takes LongString's 4-byte
      // length.
      if (ansi.size() <= kMaxShortString) {
        WriteValue(TQSValueType::String);
        WriteStr(ansi);
      } else {
        WriteValue(TQSValueType::LongString);
        WriteLength(ansi.size());
        fData.append(ansi);
      }
    } else {
      WriteUtf8(utf8);
    }
    return;
  }
  WriteValue(TQSValueType::WideString);
  WriteLength(ansi.size());
  // Each byte maps to exactly one UTF-16 unit, matching the unit count written above.
  for (const char byte : ansi) {
    const char16_t unit = static_cast<char16_t>(AnsiToUnicode(static_cast<unsigned char>(byte)));
    WriteRaw(LittleEndian(unit).data(), 2);
  }
}

void TQSWriter::WriteCollection(const TQSCollection& collection) {
  WriteValue(TQSValueType::Collection);
  // One property writer serves every item. Each item's properties lie between List and Null, and
  // the last WriteListEnd closes the collection.
  TQSPropertyWriter properties(*this);
  for (size_t i = 0; i < collection.Count(); ++i) {
    WriteListBegin();
    // The property writer only reads the fields an item binds to it.
    const_cast<TQSCollectionItem&>(collection.Item(i)).DefineProperties(properties);
    WriteListEnd();
  }
  WriteListEnd();
}

void TQSWriter::WriteBoolProp(std::string_view name, bool b) {
  // Only true is written. Because an omitted value leaves its field as the reader's reset set it,
  // that reset must produce false, 0 or empty.
  if (!b) {
    return;
  }
  WriteIdent(name);
  WriteBoolean(true);
}

void TQSWriter::WriteIntProp(std::string_view name, int32_t v) {
  if (v == 0) {
    return;
  }
  WriteIdent(name);
  WriteInteger(v);
}

void TQSWriter::WriteFloatProp(std::string_view name, double x) {
  if (x == 0) {
    return;
  }
  WriteIdent(name);
  WriteFloat(x);
}

void TQSWriter::WriteDateProp(std::string_view name, double x) {
  if (x == 0) {
    return;
  }
  WriteIdent(name);
  WriteDate(x);
}

// Text here is always a Utf8String, unlike WriteAnsiText, which picks the shortest form.
void TQSWriter::WriteTextProp(std::string_view name, std::string_view s) {
  if (s.empty()) {
    return;
  }
  WriteIdent(name);
  WriteUtf8(s);
}

void TQSWriter::WriteBytesProp(std::string_view name, std::string_view bytes) {
  if (bytes.empty()) {
    return;
  }
  WriteIdent(name);
  WriteBinary(bytes);
}

void TQSWriter::WriteGuidProp(std::string_view name, const TGuid& guid) {
  if (guid.IsNull()) {
    return;
  }
  WriteIdent(name);
  const auto bytes = guid.ToBytes();
  WriteBinary(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace qs
