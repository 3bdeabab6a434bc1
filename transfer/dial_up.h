// transfer/dial_up.h: the dial-up connection. This system has no dial-up dialler, so a
// connection that would need dialling is reported as unavailable, with the message the
// user knows; machines that are online never dial.
//
// The owner (the channel check timer) keeps one TDialUp. ConnectDialUp runs before due
// channels are queued while the machine is offline; HangUpDialUp on every timer tick.
#pragma once

#include "settings/configuration.h"

#include <atomic>
#include <functional>
#include <string>

namespace qs {

// TDialUpUi shows what the dial-up connection has to say; empty handlers are skipped.
struct TDialUpUi {
  std::function<void(const std::string& text)> Progress;
  std::function<void(const std::string& caption, const std::string& text)> ShowMessage;
};

// IsMachineOnline tells whether a network interface other than loopback is up and has an
// address.
bool IsMachineOnline();

class TDialUp {
public:
  // `isOnline` answers whether the machine is online (IsMachineOnline by default).
  explicit TDialUp(std::function<bool()> isOnline = IsMachineOnline);

  // ConnectDialUp clears the dialled mark, sets the connecting mark, and dials when
  // Networking\IsDialUp is on, the machine is offline and the caller allows it; it returns whether
  // a connection is there (true when none had to be dialled). Without a dialler it reports
  // "Connecting...", shows the error message and returns false.
  bool ConnectDialUp(const TConfiguration& settings, const TDialUpUi& ui, bool allowed);

  // HangUpDialUp, when IsDialUp and AutoDisconnect are on and nothing runs any more
  // (`idle`: no channel waits or updates and no job runs), ends what the program dialled
  // and clears both marks.
  void HangUpDialUp(const TConfiguration& settings, bool idle);

  bool Dialled() const { return fDialled; }
  bool Connecting() const { return fConnecting; }

private:
  std::function<bool()> fIsOnline;
  std::atomic<bool> fDialled{false};    // the program made the connection
  std::atomic<bool> fConnecting{false}; // a connection attempt is under way
};

} // namespace qs
