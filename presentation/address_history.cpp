// presentation/address_history.cpp: the typed-address history.
#include "presentation/address_history.h"

#include <algorithm>

namespace qs {

TAddressHistory::TAddressHistory(std::function<bool(const std::string&)> isOwnPage)
    : fIsOwnPage(std::move(isOwnPage)) {}

// Without an fIsOwnPage callback, only the empty test and the case-sensitive "about:" prefix test
// decide.
bool TAddressHistory::Keeps(const std::string& address) const {
  return !address.empty() && !address.starts_with("about:") && !(fIsOwnPage && fIsOwnPage(address));
}

// Stored order is kept and a duplicate keeps its first place. Adding stops once 32 are held, so 40
// valid distinct addresses keep their first 32.
void TAddressHistory::Load(const std::vector<std::string>& addresses) {
  fAddresses.clear();
  for (const std::string& address : addresses) {
    if (fAddresses.size() < kMaxAddresses && Keeps(address) &&
        std::find(fAddresses.begin(), fAddresses.end(), address) == fAddresses.end()) {
      fAddresses.push_back(address);
    }
  }
}

bool TAddressHistory::Add(const std::string& address) {
  if (!Keeps(address)) {
    return false;
  }
  // Erasing first moves a repeated address to the front rather than listing it twice. A 33rd
  // address makes the resize drop the oldest, last entry.
  std::erase(fAddresses, address);
  fAddresses.insert(fAddresses.begin(), address);
  if (fAddresses.size() > kMaxAddresses) {
    fAddresses.resize(kMaxAddresses);
  }
  return true;
}

} // namespace qs
