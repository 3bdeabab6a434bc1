// model/value_stream_helpers.h: reading and writing the model's objects in the value stream.
//
// ReadNamedList reads one object (List, named values, Null) so that a failure leaves the
// reader just past the object: values of a broken object are skipped up to its Null before
// the error goes on, so the caller (a folder reading its children, a list reading its items)
// can drop that one object and read the next. A stream that ends early still fails at once.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qs {

class TQSReader;
class TQSWriter;

// ReadNamedList: ReadListBegin, then for each name readValue (which reads the value of a
// name it knows and returns false for one it does not), skipping whatever it left up to the
// next name; then ReadListEnd.
void ReadNamedList(TQSReader& reader, const std::function<bool(const std::string&)>& readValue);

// ReadListElements reads a List whose elements are objects: readElement is called while the
// list has elements left. When it raises, the remaining elements are skipped and dropped
// quietly, and the List's Null is consumed.
void ReadListElements(TQSReader& reader, const std::function<void()>& readElement);

// WriteIntAlways writes a named integer even when it is 0 (for keys whose absent value is
// not 0).
void WriteIntAlways(TQSWriter& writer, std::string_view name, int32_t value);

} // namespace qs
