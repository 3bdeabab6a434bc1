// model/update_schedule.h: TUpdateSchedule, the schedule record stored with every node.
//
// Stored keys, in the order they are written (each left out at its default):
//
//   key            type      field
//   CHECK          Boolean   Check: automatic checking is on
//   CHECKATSTART   Boolean   CheckAtStart: check at the first tick after start-up
//   CHECKINTERVAL  Extended  CheckInterval: days between automatic checks
//   LASTCHECKED    Extended  LastChecked: when the node last left the waiting queue
//   LASTUPDATED    Extended  LastUpdated: when the content was last fetched or found unchanged
//   BLACKOUT       Boolean   Blackout: the node is always in blackout
//   SKIPDAYS       Int       SkipDays: days given by the feed (Monday bit 0 ... Sunday bit 6)
//   SKIPHOURS      Int       SkipHours: UTC hours given by the feed (bit h for hour h)
//   TTL            Int       Ttl: minutes between updates given by the feed
//   USKIPDAYS      Int       UserSkipDays
//   USKIPHOURS     Int       UserSkipHours
//   UTTL           Int       UserTtl
#pragma once

#include "foundation/base/date_time.h"

#include <cstdint>
#include <string>

namespace qs {

class TQSReader;
class TQSWriter;

struct TUpdateSchedule {
  // A new node checks every hour; Reset (before reading) clears everything, so an absent
  // CHECKINTERVAL reads as 0.
  static constexpr TDateTime kNewCheckInterval = 1.0 / 24.0;

  TDateTime LastChecked = 0;
  TDateTime LastUpdated = 0;
  TDateTime CheckInterval = kNewCheckInterval;
  bool Check = false;
  bool CheckAtStart = false;
  bool Blackout = false;
  int32_t SkipDays = 0;
  int32_t UserSkipDays = 0;
  int32_t SkipHours = 0;
  int32_t UserSkipHours = 0;
  int32_t Ttl = 0;
  int32_t UserTtl = 0;

  void Reset() { *this = TUpdateSchedule{.CheckInterval = 0}; }
  void WriteProperties(TQSWriter& writer) const;
  // ReadProperty reads the value of a key it knows and returns true; false otherwise.
  bool ReadProperty(const std::string& name, TQSReader& reader);

  friend bool operator==(const TUpdateSchedule&, const TUpdateSchedule&) = default;
};

} // namespace qs
