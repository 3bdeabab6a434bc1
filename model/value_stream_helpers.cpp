// model/value_stream_helpers.cpp: the object reading pattern with its recovery.
#include "model/value_stream_helpers.h"

#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"

namespace qs {
namespace {

// SkipRestOfList skips values up to the Null of the list being read and consumes it.
void SkipRestOfList(TQSReader& reader) {
  while (!reader.EndOfList()) {
    reader.SkipValue();
  }
  reader.ReadListEnd();
}

} // namespace

void ReadNamedList(TQSReader& reader, const std::function<bool(const std::string&)>& readValue) {
  TQSReader::TNesting nesting(reader);
  reader.ReadListBegin();
  try {
    while (!reader.EndOfList()) {
      const std::string name = reader.ReadIdent();
      readValue(name);
      reader.SkipToNextName();
    }
  } catch (const EReadError& error) {
    if (std::string_view(error.what()) != kInvalidPropertyValue) {
      throw; // the stream ended or nests too deeply: nothing after this can be read
    }
    SkipRestOfList(reader);
    throw;
  } catch (const Exception&) {
    // A value the object rejected (a node file that could not be read, say): the stream
    // itself is sound, so the rest of the object is passed over.
    SkipRestOfList(reader);
    throw;
  }
  reader.ReadListEnd();
}

void ReadListElements(TQSReader& reader, const std::function<void()>& readElement) {
  TQSReader::TNesting nesting(reader);
  reader.ReadListBegin();
  try {
    while (!reader.EndOfList()) {
      readElement();
    }
  } catch (const EReadError& error) {
    if (std::string_view(error.what()) != kInvalidPropertyValue) {
      throw;
    }
    SkipRestOfList(reader);
    return;
  }
  reader.ReadListEnd();
}

void WriteIntAlways(TQSWriter& writer, std::string_view name, int32_t value) {
  writer.WriteIdent(name);
  writer.WriteInteger(value);
}

} // namespace qs
