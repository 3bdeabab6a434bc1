// model/update_schedule.cpp: the stored form of a node's schedule.
#include "model/update_schedule.h"

#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"

namespace qs {

// The keys go out in the order of the header's table. ReadProperty matches them by name, so the
// order in which they come back does not matter.
void TUpdateSchedule::WriteProperties(TQSWriter& writer) const {
  writer.WriteBoolProp("CHECK", Check);
  writer.WriteBoolProp("CHECKATSTART", CheckAtStart);
  writer.WriteFloatProp("CHECKINTERVAL", CheckInterval);
  writer.WriteFloatProp("LASTCHECKED", LastChecked);
  writer.WriteFloatProp("LASTUPDATED", LastUpdated);
  writer.WriteBoolProp("BLACKOUT", Blackout);
  writer.WriteIntProp("SKIPDAYS", SkipDays);
  writer.WriteIntProp("SKIPHOURS", SkipHours);
  writer.WriteIntProp("TTL", Ttl);
  writer.WriteIntProp("USKIPDAYS", UserSkipDays);
  writer.WriteIntProp("USKIPHOURS", UserSkipHours);
  writer.WriteIntProp("UTTL", UserTtl);
}

// Each known name reads exactly one value of the type it was written with. Reading a Boolean key
// as an integer, or the other way round, would misalign the reader for every later name.
bool TUpdateSchedule::ReadProperty(const std::string& name, TQSReader& reader) {
  if (name == "CHECK") {
    Check = reader.ReadBoolean();
  } else if (name == "CHECKATSTART") {
    CheckAtStart = reader.ReadBoolean();
  } else if (name == "CHECKINTERVAL") {
    // The three float keys hold TDateTime values in days. For example, kNewCheckInterval of 1/24,
    // about 0.0417, is one hour.
    CheckInterval = reader.ReadFloat();
  } else if (name == "LASTCHECKED") {
    LastChecked = reader.ReadFloat();
  } else if (name == "LASTUPDATED") {
    LastUpdated = reader.ReadFloat();
  } else if (name == "BLACKOUT") {
    Blackout = reader.ReadBoolean();
  } else if (name == "SKIPDAYS") {
    SkipDays = reader.ReadInteger();
  } else if (name == "SKIPHOURS") {
    SkipHours = reader.ReadInteger();
  } else if (name == "TTL") {
    Ttl = reader.ReadInteger();
  } else if (name == "USKIPDAYS") {
    UserSkipDays = reader.ReadInteger();
  } else if (name == "USKIPHOURS") {
    UserSkipHours = reader.ReadInteger();
  } else if (name == "UTTL") {
    UserTtl = reader.ReadInteger();
  } else {
    // An unknown name reads nothing from the reader. The caller must skip its value, as
    // ReadNamedList does with SkipToNextName.
    return false;
  }
  return true;
}

} // namespace qs
