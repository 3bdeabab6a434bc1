// presentation/address_history.h: the addresses typed into the browsers' address boxes,
// newest first, at most 32, shared by every browser and kept in the settings as the list
// "QuickView\History". The program's own pages and "about:" addresses are never kept.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qs {

class TAddressHistory {
public:
  static constexpr size_t kMaxAddresses = 32;

  // IsOwnPage tells the program's own page addresses (page files); they are not kept.
  explicit TAddressHistory(std::function<bool(const std::string&)> isOwnPage = {});

  const std::vector<std::string>& Addresses() const { return fAddresses; }
  // Load replaces the history with stored addresses (dropping those never kept, and any
  // beyond the limit).
  void Load(const std::vector<std::string>& addresses);
  // Add puts the address at the top (moving it there when present); false when it is not
  // kept.
  bool Add(const std::string& address);
  void Clear() { fAddresses.clear(); }

private:
  bool Keeps(const std::string& address) const;

  std::function<bool(const std::string&)> fIsOwnPage;
  std::vector<std::string> fAddresses;
};

} // namespace qs
