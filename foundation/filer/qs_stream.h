// foundation/filer/qs_stream.h: the byte layout of the tagged value stream, its tags and errors.
//
// Every database file, node file and nested object is one stream of tagged values: a tag byte
// naming the kind of value, then the value's bytes. Objects are lists of (Ident, value) pairs,
// so a reader skips what it does not know. All integers are little-endian.
//
//   tag  name        payload after the tag byte (n = a length read from the stream)
//   ---  ----------  ----------------------------------------------------------------------
//   0    Null        none; ends a list, a collection or a collection item
//   1    List        none; the elements follow until their Null
//   2    Int8        1 byte, signed
//   3    Int16       2 bytes, signed
//   4    Int32       4 bytes, signed
//   5    Extended    10 bytes: 80-bit float, offset 0 size 8 mantissa (explicit integer bit
//                    63), offset 8 size 2 sign (bit 15) and biased exponent (bits 0-14, 16383)
//   6    String      offset 0 size 1 n, offset 1 size n bytes
//   7    Ident       offset 0 size 1 n, offset 1 size n bytes (a name)
//   8    False       none
//   9    True        none
//   10   Binary      offset 0 size 4 n (unsigned), offset 4 size n bytes
//   11   Set         short strings (1-byte n, n bytes) ended by an empty one (one 0 byte)
//   12   LongString  offset 0 size 4 n, offset 4 size n bytes
//   13   Nil         none
//   14   Collection  items until a Null; an item is an optional order value (tag 2, 3 or 4),
//                    List, properties (a bare short-string name and one value each), Null
//   15   Single      4 bytes, 32-bit float
//   16   Currency    8 bytes, 64-bit integer scaled by 10000
//   17   Date        8 bytes, 64-bit float day count (days since 1899-12-30, local time)
//   18   WideString  offset 0 size 4 n (UTF-16 units), offset 4 size 2n bytes
//   19   Int64       8 bytes, signed
//   20   Utf8String  offset 0 size 4 n, offset 4 size n bytes of UTF-8
//
// A named value is an Ident followed by one value; an object is List, its named values and
// Null. Any other tag byte is unknown and stands alone. Short strings hold at most 255 bytes;
// longer names are cut to their first 255 bytes when written.
#pragma once

#include "foundation/base/exception.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qs {

enum class TQSValueType : uint8_t {
  Null = 0,
  List = 1,
  Int8 = 2,
  Int16 = 3,
  Int32 = 4,
  Extended = 5,
  String = 6,
  Ident = 7,
  False = 8,
  True = 9,
  Binary = 10,
  Set = 11,
  LongString = 12,
  Nil = 13,
  Collection = 14,
  Single = 15,
  Currency = 16,
  Date = 17,
  WideString = 18,
  Int64 = 19,
  Utf8String = 20,
};

// kMaxShortString is the longest short string (String, Ident, property name, Set element).
inline constexpr size_t kMaxShortString = 255;

// kMaxNestingDepth bounds how deeply objects and collections may nest while being read, so a
// damaged or hostile file ends in an error instead of exhausting the stack. Real files nest a
// few levels per folder of the channel tree.
inline constexpr int kMaxNestingDepth = 256;

// The messages of the read errors, shown to the user in the storage prompt.
inline constexpr const char* kInvalidPropertyValue = "Invalid property value";
inline constexpr const char* kStreamReadError = "Stream read error";
inline constexpr const char* kNestedTooDeeply = "Values are nested too deeply";

// EReadError is raised for a value of the wrong kind, for a stream that ends inside a value
// (or whose lengths point past its end) and for nesting beyond kMaxNestingDepth.
class EReadError : public Exception {
public:
  using Exception::Exception;
};

} // namespace qs
