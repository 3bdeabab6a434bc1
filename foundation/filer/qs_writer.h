// foundation/filer/qs_writer.h: TQSWriter, which writes the tagged value stream into memory.
//
// Objects are written as a List, their named values and a Null. The named helpers
// (WriteBoolProp, WriteTextProp, ...) leave a value out entirely when it is at its default,
// so false Booleans, zero numbers, empty texts and null GUIDs take no bytes. The database
// layer writes the finished bytes to disk. The layout is in foundation/filer/qs_stream.h.
#pragma once

#include "foundation/base/guid.h"
#include "foundation/filer/qs_collection.h"
#include "foundation/filer/qs_stream.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qs {

class TQSWriter {
public:
  TQSWriter() = default;
  TQSWriter(const TQSWriter&) = delete;
  TQSWriter& operator=(const TQSWriter&) = delete;

  // Data is everything written so far; Take hands it over and leaves the writer empty.
  const std::string& Data() const { return fData; }
  std::string Take() { return std::move(fData); }

  // WriteValue writes one tag byte.
  void WriteValue(TQSValueType tag);
  void WriteListBegin() { WriteValue(TQSValueType::List); }
  void WriteListEnd() { WriteValue(TQSValueType::Null); }

  // WriteInteger uses the smallest of Int8, Int16 and Int32 that holds v.
  void WriteInteger(int32_t v);
  void WriteBoolean(bool b);
  // WriteFloat writes an Extended; WriteDate a Date (the 8-byte day count).
  void WriteFloat(double x);
  void WriteDate(double x);
  // WriteIdent writes "False", "True", "Null" and "nil" (any letter case) as their bare
  // tags, any other name as an Ident cut to 255 bytes.
  void WriteIdent(std::string_view name);
  // WriteStr writes a bare short string without a tag (a property name in a collection item).
  void WriteStr(std::string_view s);
  // WriteUtf8 writes a Utf8String holding the bytes exactly as given.
  void WriteUtf8(std::string_view s);
  // WriteBinary writes a Binary holding the bytes.
  void WriteBinary(std::string_view bytes);
  // WriteCollection writes the Collection tag, each item's published properties between List
  // and Null, and the closing Null.
  void WriteCollection(const TQSCollection& collection);
  // WriteEncoded appends bytes that already are values of this stream (a value kept exactly
  // as it was read); the caller vouches for their form.
  void WriteEncoded(std::string_view bytes) { fData.append(bytes); }

  // Named values, each written only when not at its default.
  void WriteBoolProp(std::string_view name, bool b);
  void WriteIntProp(std::string_view name, int32_t v);
  void WriteFloatProp(std::string_view name, double x);
  void WriteDateProp(std::string_view name, double x);
  void WriteTextProp(std::string_view name, std::string_view s);
  void WriteBytesProp(std::string_view name, std::string_view bytes);
  void WriteGuidProp(std::string_view name, const TGuid& guid);

private:
  friend class TQSPropertyWriter;

  void WriteRaw(const void* bytes, size_t size);
  void WriteLength(size_t length);
  // WriteAnsiText writes an 8-bit text in the shortest of String, LongString, Utf8String
  // and WideString.
  void WriteAnsiText(std::string_view ansi);

  std::string fData;
};

} // namespace qs
