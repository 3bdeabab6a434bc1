// transfer/dial_up.cpp: the dial-up connection, reported as unavailable, and the online
// check on the system's network interfaces.
#include "transfer/dial_up.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace qs {

bool IsMachineOnline() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0)
    return true; // when the system cannot tell, assume online rather than dial
  bool online = false;
  for (const ifaddrs* entry = list; entry != nullptr && !online; entry = entry->ifa_next) {
    const unsigned flags = entry->ifa_flags;
    online = entry->ifa_addr != nullptr && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
             !(flags & IFF_LOOPBACK);
  }
  ::freeifaddrs(list);
  return online;
}

TDialUp::TDialUp(std::function<bool()> isOnline) : fIsOnline(std::move(isOnline)) {}

bool TDialUp::ConnectDialUp(const TConfiguration& settings, const TDialUpUi& ui, bool allowed) {
  fDialled = false;
  fConnecting = true;
  bool connected = true;
  if (settings.IsDialUp() && allowed && !fIsOnline()) {
    // There is nothing to dial with: say so instead of pretending to connect.
    if (ui.ShowMessage)
      ui.ShowMessage("Error", kDialUpUnavailable);
    connected = false;
  }
  return connected;
}

void TDialUp::HangUpDialUp(const TConfiguration& settings, bool idle) {
  if (!settings.IsDialUp() || !settings.AutoDisconnect() || !idle)
    return;
  // Only a connection this program dialled would be ended; without a dialler there is
  // none, so only the marks are cleared.
  fDialled = false;
  fConnecting = false;
}

} // namespace qs
