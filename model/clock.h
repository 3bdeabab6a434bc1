// model/clock.h: where the data model takes the current time from.
//
// Every date the model stamps (received, last seen, last checked, blackout tests) comes from
// ModelNow(). The program runs on the system clock; tests install a TClock of their own so
// that schedules and ages can be checked at fixed instants.
#pragma once

#include "foundation/base/date_time.h"

namespace qs {

class TClock {
public:
  virtual ~TClock() = default;
  // Now is the local date and time as a day count.
  virtual TDateTime Now() const = 0;
};

// ModelNow reads the installed clock (the system clock when none is installed).
TDateTime ModelNow();

// SetModelClock installs a clock for the whole model; nullptr returns to the system clock.
// The clock must outlive its installation.
void SetModelClock(const TClock* clock);

// TFixedClock stands still at a given instant until it is moved (tests, replays).
class TFixedClock : public TClock {
public:
  explicit TFixedClock(TDateTime now) : fNow(now) {}
  TDateTime Now() const override { return fNow; }
  void Set(TDateTime now) { fNow = now; }
  void Advance(TDateTime days) { fNow += days; }

private:
  TDateTime fNow;
};

} // namespace qs
