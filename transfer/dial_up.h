// transfer/dial_up.h: the dial-up connection, which this system does not offer: a machine
// that would have to dial is told that dial-up networking is unavailable, and one that is
// online never dials.
//
// The owner (the channel check timer) keeps one TDialUp. ConnectDialUp runs before due
// channels are queued while the machine is offline; HangUpDialUp on every timer tick.
#pragma once

#include "settings/configuration.h"

#include <atomic>
#include <functional>
#include <string>

namespace qs {

// kDialUpUnavailable is the message shown (captioned "Error") when a connection would have
// to be dialled.
inline constexpr const char* kDialUpUnavailable =
    "Dial-up networking is unavailable on this system. Connect to the network, then update "
    "again.";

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

  // ConnectDialUp clears the dialled mark and sets the connecting mark. When
  // Networking\IsDialUp is on, the machine is offline and the caller allows dialling, it shows
  // kDialUpUnavailable and returns false; otherwise it returns true (nothing had to be
  // dialled).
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
