// foundation/filer/qs_reader.h: TQSReader, which reads the tagged value stream from memory.
//
// The reader works on the whole file's bytes. Every length and count read from the stream is
// checked against what remains before anything is allocated; a stream that ends inside a
// value raises EReadError(kStreamReadError) and a value of the wrong kind raises
// EReadError(kInvalidPropertyValue). A rejected value is skipped whole before the error is
// raised, so a caller that catches it can go on with the next value. The layout is in
// foundation/filer/qs_stream.h.
//
// Reading an object (the pattern every stored class follows):
//
//   reader.ReadObject([&] { Reset(); }, [&](const std::string& name) {
//     if (name == "TITLE") fTitle = reader.ReadUtf8();
//     else if (name == "FLAGS") fFlags = reader.ReadInteger();
//   });
#pragma once

#include "foundation/base/guid.h"
#include "foundation/filer/qs_collection.h"
#include "foundation/filer/qs_stream.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qs {

class TQSReader {
public:
  // The reader does not own the bytes; they must outlive it (a temporary string may not).
  explicit TQSReader(std::string_view data) : fData(data) {}
  explicit TQSReader(std::string&&) = delete;
  TQSReader(const TQSReader&) = delete;
  TQSReader& operator=(const TQSReader&) = delete;

  size_t Position() const { return fPos; }
  size_t Size() const { return fData.size(); }
  bool AtEnd() const { return fPos == fData.size(); }
  // Slice is the stored bytes from begin to end (positions already read past), so that a
  // value can be kept exactly as it was stored.
  std::string_view Slice(size_t begin, size_t end) const {
    return end <= fPos && begin <= end ? fData.substr(begin, end - begin) : std::string_view();
  }

  // While legacy texts are on (databases of format 1.6 and older hold 8-bit texts),
  // ReadUtf8 reads as ReadString does.
  void SetLegacyTexts(bool on) { fLegacyTexts = on; }
  bool LegacyTexts() const { return fLegacyTexts; }

  // ReadValue consumes the next tag byte; NextValue returns it without consuming it.
  TQSValueType ReadValue();
  TQSValueType NextValue() const;
  // EndOfList is true when the next tag is Null (which is not consumed).
  bool EndOfList() const { return NextValue() == TQSValueType::Null; }

  // CheckValue consumes the next value's tag when it is `tag`; otherwise it skips that whole
  // value and raises kInvalidPropertyValue.
  void CheckValue(TQSValueType tag);
  void ReadListBegin() { CheckValue(TQSValueType::List); }
  void ReadListEnd() { CheckValue(TQSValueType::Null); }

  // ReadInteger accepts Int8, Int16 and Int32; ReadInt64 also Int64.
  int32_t ReadInteger();
  int64_t ReadInt64();
  // ReadBoolean is true only for True; any other value is consumed whole and gives false.
  bool ReadBoolean();
  // ReadFloat reads an Extended, ReadDate a Date; both also accept any integer value.
  double ReadFloat();
  double ReadDate();
  // ReadIdent gives an Ident's text, or "False", "True", "nil" and "Null" for those tags;
  // the tag's highest bit is ignored.
  std::string ReadIdent();
  // ReadStr reads a bare short string (a property name in a collection item).
  std::string ReadStr();
  // ReadString gives 8-bit text in the fixed code page: String and LongString as stored,
  // WideString and Utf8String converted (characters outside the code page become '?').
  std::string ReadString();
  // ReadUtf8 gives UTF-8 text: String, LongString and Utf8String as stored, WideString
  // converted.
  std::string ReadUtf8();
  // ReadGuid reads a Binary; only a 16-byte value changes guid, any other length is skipped.
  void ReadGuid(TGuid& guid);
  // ReadBytes reads a Binary's bytes.
  std::string ReadBytes();
  // SkipValue consumes one whole value of any tag, nested lists and collections included;
  // an unknown tag is consumed alone. Nesting costs heap, not stack.
  void SkipValue();
  // ReadCollection reads a collection after its Collection tag: a collection that holds
  // items in the stream replaces c's items; properties the items do not know are skipped.
  void ReadCollection(TQSCollection& c);

  // ReadObject reads List, calls reset, then for each named value calls readValue with the
  // name (it reads the value, or nothing for a name it does not know) and skips whatever
  // it left up to the next name; then Null.
  void ReadObject(const std::function<void()>& reset,
                  const std::function<void(const std::string& name)>& readValue);
  // SkipToNextName skips values until the next Ident or Null.
  void SkipToNextName();

  // TNesting marks one level of nested reading for as long as it lives; a level beyond
  // kMaxNestingDepth raises kNestedTooDeeply. ReadObject and ReadCollection take one each.
  class TNesting {
  public:
    explicit TNesting(TQSReader& reader);
    ~TNesting() { --fReader.fDepth; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;

  private:
    TQSReader& fReader;
  };

private:
  friend class TQSPropertyReader;

  const char* Take(size_t size);
  template <class T> T ReadFixed();
  uint32_t ReadLength();
  std::string ReadBytes(size_t size);
  std::u16string ReadUtf16(size_t units);
  // Reject skips the payload of the value whose tag was just consumed and raises
  // kInvalidPropertyValue.
  [[noreturn]] void Reject(TQSValueType tag);
  // SkipPayload skips what follows `tag` (nested values included).
  void SkipPayload(TQSValueType tag);
  void SkipShortString();

  std::string_view fData;
  size_t fPos = 0;
  int fDepth = 0;
  bool fLegacyTexts = false;
};

} // namespace qs
