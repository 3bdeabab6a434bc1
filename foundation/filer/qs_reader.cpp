// foundation/filer/qs_reader.cpp: reading values, skipping values of any kind and reading
// collections of items, with every length checked against the bytes that remain.
#include "foundation/filer/qs_reader.h"

#include "foundation/base/ansi_code_page.h"
#include "foundation/base/unicode.h"
#include "foundation/filer/extended_float.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace qs {
namespace {

bool SameText(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    };
    return lower(x) == lower(y);
  });
}

bool IsOrderValue(TQSValueType tag) {
  return tag == TQSValueType::Int8 || tag == TQSValueType::Int16 || tag == TQSValueType::Int32;
}

// FixedPayloadSize is the payload size of a tag whose payload has a fixed size, or -1.
int FixedPayloadSize(TQSValueType tag) {
  switch (tag) {
  case TQSValueType::Int8:
    return 1;
  case TQSValueType::Int16:
    return 2;
  case TQSValueType::Int32:
  case TQSValueType::Single:
    return 4;
  case TQSValueType::Currency:
  case TQSValueType::Date:
  case TQSValueType::Int64:
    return 8;
  case TQSValueType::Extended:
    return 10;
  case TQSValueType::String:
  case TQSValueType::Ident:
  case TQSValueType::Binary:
  case TQSValueType::LongString:
  case TQSValueType::Utf8String:
  case TQSValueType::WideString:
  case TQSValueType::Set:
  case TQSValueType::List:
  case TQSValueType::Collection:
    return -1;
  default:
    return 0; // Null, False, True, Nil and unknown tags stand alone
  }
}

} // namespace

// TQSPropertyReader reads the value of the one published property of an item whose name
// (in any letter case) was read from the stream.
class TQSPropertyReader final : public TQSPropertyFiler {
public:
  explicit TQSPropertyReader(TQSReader& reader) : fReader(reader) {}

  // Read reads the value of property `name` into item, or skips it when the item has no
  // such property (a newer version's property, or a dotted path to a sub-object).
  void Read(TQSCollectionItem& item, std::string_view name) {
    fName = name;
    fFound = false;
    item.DefineProperties(*this);
    if (!fFound) {
      fReader.SkipValue();
    }
  }

  void IntegerProperty(std::string_view name, int32_t& value, std::optional<int32_t>) override {
    if (Matches(name)) {
      value = fReader.ReadInteger();
    }
  }
  void BooleanProperty(std::string_view name, bool& value) override {
    if (Matches(name)) {
      value = SameText(fReader.ReadIdent(), "True");
    }
  }
  void FloatProperty(std::string_view name, double& value) override {
    if (Matches(name)) {
      value = fReader.ReadFloat();
    }
  }
  void TextProperty(std::string_view name, std::string& value) override {
    if (Matches(name)) {
      value = fReader.ReadString();
    }
  }
  void CollectionProperty(std::string_view name, TQSCollection& value) override {
    if (Matches(name)) {
      fReader.CheckValue(TQSValueType::Collection);
      fReader.ReadCollection(value);
    }
  }

private:
  bool Matches(std::string_view name) {
    if (fFound || !SameText(name, fName)) {
      return false;
    }
    fFound = true;
    return true;
  }

  TQSReader& fReader;
  std::string_view fName;
  bool fFound = false;
};

TQSReader::TNesting::TNesting(TQSReader& reader) : fReader(reader) {
  if (fReader.fDepth >= kMaxNestingDepth) {
    throw EReadError(kNestedTooDeeply);
  }
  ++fReader.fDepth;
}

const char* TQSReader::Take(size_t size) {
  if (size > fData.size() - fPos) {
    throw EReadError(kStreamReadError);
  }
  const char* bytes = fData.data() + fPos;
  fPos += size;
  return bytes;
}

template <class T> T TQSReader::ReadFixed() {
  static_assert(std::endian::native == std::endian::little, "the stream is little-endian");
  T value;
  std::memcpy(&value, Take(sizeof(T)), sizeof(T));
  return value;
}

uint32_t TQSReader::ReadLength() {
  return ReadFixed<uint32_t>();
}

std::string TQSReader::ReadBytes(size_t size) {
  const char* bytes = Take(size); // checked before the string is allocated
  return std::string(bytes, size);
}

std::u16string TQSReader::ReadUtf16(size_t units) {
  const char* bytes = Take(2 * units); // units < 2^32, so this cannot overflow
  std::u16string text(units, u'\0');
  for (size_t i = 0; i < units; ++i) {
    text[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                    static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
  }
  return text;
}

TQSValueType TQSReader::ReadValue() {
  return static_cast<TQSValueType>(*Take(1));
}

TQSValueType TQSReader::NextValue() const {
  if (fPos == fData.size()) {
    throw EReadError(kStreamReadError);
  }
  return static_cast<TQSValueType>(fData[fPos]);
}

void TQSReader::Reject(TQSValueType tag) {
  SkipPayload(tag);
  throw EReadError(kInvalidPropertyValue);
}

void TQSReader::CheckValue(TQSValueType tag) {
  const TQSValueType found = ReadValue();
  if (found != tag) {
    Reject(found);
  }
}

int32_t TQSReader::ReadInteger() {
  const TQSValueType tag = ReadValue();
  switch (tag) {
  case TQSValueType::Int8:
    return ReadFixed<int8_t>();
  case TQSValueType::Int16:
    return ReadFixed<int16_t>();
  case TQSValueType::Int32:
    return ReadFixed<int32_t>();
  default:
    Reject(tag);
  }
}

int64_t TQSReader::ReadInt64() {
  if (NextValue() == TQSValueType::Int64) {
    ReadValue();
    return ReadFixed<int64_t>();
  }
  return ReadInteger();
}

bool TQSReader::ReadBoolean() {
  const TQSValueType tag = ReadValue();
  if (tag == TQSValueType::True) {
    return true;
  }
  // Any other value counts as false; it is consumed whole so that the values after it are
  // still read from their own start.
  SkipPayload(tag);
  return false;
}

double TQSReader::ReadFloat() {
  if (NextValue() == TQSValueType::Extended) {
    ReadValue();
    const auto bytes = ReadFixed<TExtendedBytes>();
    return ExtendedToDouble(bytes);
  }
  return static_cast<double>(ReadInt64());
}

double TQSReader::ReadDate() {
  if (NextValue() == TQSValueType::Date) {
    ReadValue();
    return ReadFixed<double>();
  }
  return static_cast<double>(ReadInt64());
}

std::string TQSReader::ReadIdent() {
  const TQSValueType tag = ReadValue();
  switch (static_cast<TQSValueType>(static_cast<uint8_t>(tag) & 0x7F)) {
  case TQSValueType::Ident:
    return ReadStr();
  case TQSValueType::False:
    return "False";
  case TQSValueType::True:
    return "True";
  case TQSValueType::Nil:
    return "nil";
  case TQSValueType::Null:
    return "Null";
  default:
    Reject(tag);
  }
}

std::string TQSReader::ReadStr() {
  const uint8_t length = ReadFixed<uint8_t>();
  return ReadBytes(length);
}

std::string TQSReader::ReadString() {
  const TQSValueType tag = ReadValue();
  switch (tag) {
  case TQSValueType::String:
    return ReadStr();
  case TQSValueType::LongString:
    return ReadBytes(ReadLength());
  case TQSValueType::Utf8String:
    return Utf8ToAnsi(ReadBytes(ReadLength()));
  case TQSValueType::WideString:
    return Utf8ToAnsi(Utf16ToUtf8(ReadUtf16(ReadLength())));
  default:
    Reject(tag);
  }
}

std::string TQSReader::ReadUtf8() {
  if (fLegacyTexts) {
    return ReadString();
  }
  const TQSValueType tag = ReadValue();
  switch (tag) {
  case TQSValueType::String:
    return ReadStr();
  case TQSValueType::LongString:
  case TQSValueType::Utf8String:
    return ReadBytes(ReadLength());
  case TQSValueType::WideString:
    return Utf16ToUtf8(ReadUtf16(ReadLength()));
  default:
    Reject(tag);
  }
}

void TQSReader::ReadGuid(TGuid& guid) {
  const TQSValueType tag = ReadValue();
  if (tag != TQSValueType::Binary) {
    Reject(tag);
  }
  const uint32_t length = ReadLength();
  const char* bytes = Take(length);
  if (length == 16) {
    guid = TGuid::FromBytes(reinterpret_cast<const uint8_t*>(bytes));
  }
}

std::string TQSReader::ReadBytes() {
  CheckValue(TQSValueType::Binary);
  return ReadBytes(ReadLength());
}

void TQSReader::SkipValue() {
  SkipPayload(ReadValue());
}

void TQSReader::SkipShortString() {
  Take(ReadFixed<uint8_t>());
}

void TQSReader::SkipPayload(TQSValueType tag) {
  // Lists and collections are walked with an explicit stack of what is open, so that deep
  // nesting in a damaged file costs heap (at most a byte per byte of input), not stack.
  enum class TOpen : uint8_t { List, Collection, Item };
  std::vector<TOpen> open;
  for (;;) {
    switch (tag) {
    case TQSValueType::List:
      open.push_back(TOpen::List);
      break;
    case TQSValueType::Collection:
      open.push_back(TOpen::Collection);
      break;
    case TQSValueType::String:
    case TQSValueType::Ident:
      SkipShortString();
      break;
    case TQSValueType::Binary:
    case TQSValueType::LongString:
    case TQSValueType::Utf8String:
      Take(ReadLength());
      break;
    case TQSValueType::WideString:
      Take(size_t{2} * ReadLength());
      break;
    case TQSValueType::Set:
      for (uint8_t length = ReadFixed<uint8_t>(); length != 0; length = ReadFixed<uint8_t>()) {
        Take(length);
      }
      break;
    default:
      Take(static_cast<size_t>(FixedPayloadSize(tag)));
      break;
    }
    // Find the next value to skip inside what is open, closing what has ended.
    for (;;) {
      if (open.empty()) {
        return;
      }
      if (EndOfList()) {
        ReadValue();
        open.pop_back();
        continue;
      }
      if (open.back() == TOpen::Collection) {
        // An item: an optional order value, its List tag, then its properties.
        if (IsOrderValue(NextValue())) {
          const TQSValueType order = ReadValue();
          Take(static_cast<size_t>(FixedPayloadSize(order)));
        }
        ReadValue();
        open.push_back(TOpen::Item);
        continue;
      }
      if (open.back() == TOpen::Item) {
        SkipShortString(); // the property name
      }
      tag = ReadValue();
      break;
    }
  }
}

void TQSReader::ReadCollection(TQSCollection& c) {
  TNesting nesting(*this);
  if (!EndOfList()) {
    c.Clear();
  }
  TQSPropertyReader properties(*this);
  while (!EndOfList()) {
    if (IsOrderValue(NextValue())) {
      ReadInteger(); // the order value is not kept
    }
    TQSCollectionItem& item = c.Add();
    ReadListBegin();
    while (!EndOfList()) {
      const std::string name = ReadStr();
      properties.Read(item, name);
    }
    ReadListEnd();
  }
  ReadListEnd();
}

void TQSReader::SkipToNextName() {
  for (;;) {
    const TQSValueType next = NextValue();
    if (next == TQSValueType::Null || next == TQSValueType::Ident) {
      return;
    }
    SkipValue();
  }
}

void TQSReader::ReadObject(const std::function<void()>& reset,
                           const std::function<void(const std::string& name)>& readValue) {
  TNesting nesting(*this);
  ReadListBegin();
  reset();
  while (!EndOfList()) {
    const std::string name = ReadIdent();
    readValue(name);
    SkipToNextName();
  }
  ReadListEnd();
}

} // namespace qs
